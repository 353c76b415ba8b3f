/*
 * zentu_demo.h: the sample game's scripted player, for demos and automated
 * runs of a game against the sandbox server. Not for shipping games: it lives
 * in a library of its own (CMake Zentu::demo, pkg-config zentu-demo) so that a
 * game's build links no player-driving code unless it asks for it.
 *
 * Once started, the player looks at the SDK's screens every half second (on
 * the handle's thread, inside zentu_pump) and does what a person at the
 * channel login card would do: picks the password page, types the account and
 * its password, taps "登录", closes the notice and picks the first
 * sub-account. What it does is written to the log sink as "player: ..." lines.
 * Same threading, codes and string rules as zentu.h.
 */
#ifndef ZENTU_ZENTU_DEMO_H
#define ZENTU_ZENTU_DEMO_H

#include "zentu/zentu.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the player (replacing one already playing) for the sandbox account
 * user / password, e.g. "adult01" / "sandbox123". Start it right after
 * zentu_login returned 0. ZENTU_E_INVALID_ARGUMENT for NULL or empty text. */
int zentu_demo_player_start(zentu_sdk* sdk, const char* user, const char* password);

/* Stops the player (nothing happens when none plays). zentu_destroy stops it too. */
int zentu_demo_player_stop(zentu_sdk* sdk);

#ifdef __cplusplus
}
#endif

#endif /* ZENTU_ZENTU_DEMO_H */
