// The C entry points of include/zentu/zentu_demo.h: the sample game's scripted
// player (demo/ChannelLoginPlayer.h), kept as an add-on of the handle so that
// zentu_destroy stops it.
#include <memory>
#include <string>

#include "capi/ZentuHandle.h"
#include "demo/ChannelLoginPlayer.h"
#include "platform/Log.h"
#include "zentu/zentu_demo.h"

using zentu::capi::ZentuHandle;

namespace {

constexpr const char* kPlayerKey = "demo-player";

// Owns a playing player; stops its timer when the handle lets it go.
struct PlayingPlayer {
  std::shared_ptr<zentu::demo::ChannelLoginPlayer> player;
  ~PlayingPlayer() {
    if (player) player->stop();
  }
};

}  // namespace

extern "C" {

int zentu_demo_player_start(zentu_sdk* sdk, const char* user, const char* password) {
  return ZentuHandle::call(sdk, [&](ZentuHandle& h) {
    if (!user || !*user || !password || !*password) {
      return h.fail(ZENTU_E_INVALID_ARGUMENT, "zentu_demo_player_start: NULL or empty account or password");
    }
    auto playing = std::make_shared<PlayingPlayer>();
    playing->player = zentu::demo::ChannelLoginPlayer::start(user, password,
                                                             [](const std::string& line) { zentu::logLine(line); });
    h.setAddOn(kPlayerKey, playing);
    return ZENTU_OK;
  });
}

int zentu_demo_player_stop(zentu_sdk* sdk) {
  return ZentuHandle::call(sdk, [](ZentuHandle& h) {
    h.setAddOn(kPlayerKey, nullptr);
    return ZENTU_OK;
  });
}

}  // extern "C"
