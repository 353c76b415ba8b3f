/*
 * zentu.h: the Zentu SDK's C interface, for engines and games that link the
 * SDK from C or from a language that speaks C.
 *
 * It is a thin, stable layer over the C++ facade (ZentuSDK): the same calls,
 * the same codes and the same five notifications, with every record and every
 * result dictionary carried as JSON text. No C++ type and no exception crosses
 * it.
 *
 * A game's life with it:
 *
 *     zentu_sdk* sdk = NULL;
 *     zentu_create("{\"serverURL\":\"http://127.0.0.1:8600\"}", &sdk);
 *     zentu_set_notification_callback(sdk, on_notification, game);
 *     zentu_init(sdk, "{\"gameid\":\"1001\"}");
 *     for (;;) {                       // the game's frame loop
 *       zentu_pump(sdk, 4);           // at most ~4 ms of SDK work per frame
 *       ...                           // on "kZentuSDKNotiInitDidFinished" with error 0: zentu_login(sdk)
 *     }
 *     zentu_destroy(sdk);
 *
 * Threads. Everything the SDK does runs on the thread that created the handle
 * (the game's main thread), inside zentu_pump. Every function taking a handle
 * must be called on that thread; from any other it returns
 * ZENTU_E_WRONG_THREAD and does nothing. Notification callbacks run inside
 * zentu_pump, on that thread. The log sink is the one exception: see
 * zentu_set_log_sink.
 *
 * Codes. Every function returning int returns ZENTU_OK (0) or a negative code:
 * the SDK's own codes (-1 to -401, the same numbers the notifications carry
 * under "error") or the codes of this interface (-1000 and below), which say
 * the call was refused before it reached the SDK. A refused call changes
 * nothing. zentu_last_error() tells why in words.
 *
 * Strings. Every string passed in is NUL-terminated UTF-8 and only read during
 * the call. Every string handed out states its lifetime below; none is ever to
 * be freed by the caller.
 *
 * Bad input (NULL pointers, text that is not JSON, nested deeper than 64
 * levels, unknown keys or values of the wrong type, calls out of order) gets a
 * code, never a crash.
 */
#ifndef ZENTU_ZENTU_H
#define ZENTU_ZENTU_H

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this interface; raised only by additions. */
#define ZENTU_C_API_VERSION 1

/* ---- codes ---------------------------------------------------------------- */

/* The SDK's codes (returned by the calls that name them; also carried under
 * "error" in the notifications' results). */
#define ZENTU_OK 0
#define ZENTU_PAYING (-1)            /* zentu_pay: an order is already being sent */
#define ZENTU_LOGIN_FAILED (-2)      /* login notification: the channel login failed */
#define ZENTU_LOGIN_REFUSED (-3)     /* login notification: the publisher refused the login */
#define ZENTU_BAD_CONFIG (-10)       /* zentu_init: no "gameid" (also announced by notification) */
#define ZENTU_NOT_INIT (-20)         /* login, logout, pay before the init notification */
#define ZENTU_NOT_LOGGED_IN (-301)   /* logout, pay without a player logged in */
#define ZENTU_PAY_FAILED (-400)      /* recharge notification: the payment failed */
#define ZENTU_PAY_CANCELLED (-401)   /* recharge notification: the payment was cancelled */

/* Codes of this interface: the call was refused and changed nothing. */
#define ZENTU_E_INVALID_ARGUMENT (-1001) /* a NULL pointer or a number out of range */
#define ZENTU_E_BAD_JSON (-1002)         /* text that is not a JSON object, or nested too deep */
#define ZENTU_E_BAD_VALUE (-1003)        /* a JSON key this call does not know, or a value of the wrong type */
#define ZENTU_E_STATE (-1004)            /* a call out of order (see the call) */
#define ZENTU_E_BUSY (-1005)             /* zentu_create while another handle is alive */
#define ZENTU_E_WRONG_THREAD (-1006)     /* called on a thread other than the handle's */
#define ZENTU_E_INTERNAL (-1007)         /* an internal failure; the handle stays usable */

/* The SDK's notification names, as passed to the notification callback. */
#define ZENTU_NOTI_INIT "kZentuSDKNotiInitDidFinished"
#define ZENTU_NOTI_LOGIN "kZentuSDKNotiLogin"
#define ZENTU_NOTI_LOGOUT "kZentuSDKNotiLogout"
#define ZENTU_NOTI_RECHARGE "kZentuSDKNotiRecharge"
#define ZENTU_NOTI_REAL_AUTH "kZentuSDKNotiRealAuth"

/* ---- types ---------------------------------------------------------------- */

/* The SDK as the game holds it. At most one is alive in a process. */
typedef struct zentu_sdk zentu_sdk;

/* Called once per notification, inside zentu_pump, on the handle's thread.
 * name: one of the ZENTU_NOTI_ names. result_json: the result dictionary as
 * compact JSON text, an object whose "error" is the code (0 for success) and
 * "msg" a message where there is one; a successful login adds "uid",
 * "user_token" (a secret: do not log it) and "user_logintime". Both strings
 * are valid only until the callback returns: copy what you keep.
 * The callback may call any function of this interface except zentu_pump and
 * zentu_destroy (they return ZENTU_E_STATE there). It must not throw or
 * longjmp out. */
typedef void (*zentu_notification_fn)(const char* name, const char* result_json, void* user_data);

/* Called once per log line (no line feed), with secrets already masked. line
 * is valid only until the callback returns. */
typedef void (*zentu_log_fn)(const char* line, void* user_data);

/* ---- the library ---------------------------------------------------------- */

/* The SDK's version, e.g. "1.0.0". Static text: valid for the life of the process. */
const char* zentu_version(void);

/* A short English name of a code ("ZENTU_E_BAD_JSON", "ZENTU_NOT_INIT", "unknown
 * code" ...). Static text: valid for the life of the process. */
const char* zentu_code_name(int code);

/* ---- the handle ----------------------------------------------------------- */

/* Sets up the SDK's world on the calling thread, which becomes the handle's
 * thread, and stores the handle in *out (left unchanged on failure).
 * settings_json: a JSON object; every key is optional ("{}" for the defaults):
 *   "dataFolder"      folder for the SDK's stored state (created when missing;
 *                     default "./ZentuData")
 *   "bundlePath"      the game's bundle folder, holding Info.plist, Zentu.plist
 *                     and QN.plist (default ".")
 *   "resourceBundle"  folder of the SDK's own images (the installed
 *                     share/zentu/QNSDK.bundle); the game's bundle is searched first
 *   "serverURL"       one server for both publisher and channel paths (the
 *                     sandbox), e.g. "http://127.0.0.1:8600"
 *   "publisherURL"    the publisher server's base address (over serverURL)
 *   "channelURL"      the channel server's API base address (over serverURL)
 *   "probeHost"       the host name the start-up network probe tests
 *                     (default: the publisher server's host)
 * Addresses must start with "http://" or "https://".
 * ZENTU_E_BUSY when a handle is alive already; ZENTU_E_BAD_JSON or
 * ZENTU_E_BAD_VALUE for bad settings (the reason goes to standard error, as
 * there is no handle to ask). */
int zentu_create(const char* settings_json, zentu_sdk** out);

/* Ends the handle: no callback is called after it, the log sink returns to
 * standard error, and a new handle may be created. ZENTU_E_STATE inside a
 * callback. NULL is refused (ZENTU_E_INVALID_ARGUMENT); a handle must not be
 * used after it was destroyed. */
int zentu_destroy(zentu_sdk* sdk);

/* Why the last refused call with this handle was refused ("" after a
 * successful call). Valid until the next call with this handle. NULL gives "". */
const char* zentu_last_error(const zentu_sdk* sdk);

/* Sets (or, with fn NULL, clears) the notification callback. user_data is
 * passed back untouched; the SDK never reads or frees it. */
int zentu_set_notification_callback(zentu_sdk* sdk, zentu_notification_fn fn, void* user_data);

/* Sets (or, with fn NULL, clears: lines go to standard error again) the log
 * sink. Lines come mostly from the handle's thread, but the network workers
 * log too: the sink may be called from any thread, never from two at once.
 * It must not call functions of this interface from a thread other than the
 * handle's. */
int zentu_set_log_sink(zentu_sdk* sdk, zentu_log_fn fn, void* user_data);

/* Runs the SDK's due work for at most about budget_ms milliseconds (checked
 * between tasks; work queued meanwhile waits for the next call), delivering
 * notifications to the callback. Call it once per frame. Returns how many tasks
 * ran (0 or more), or ZENTU_E_INVALID_ARGUMENT for a negative budget and
 * ZENTU_E_STATE inside a callback. */
int zentu_pump(zentu_sdk* sdk, int budget_ms);

/* ---- the SDK's calls ------------------------------------------------------ */

/* Starts the SDK for a game. config_json: {"gameid": "1001"} (text or a
 * number). Returns 0, and the init notification follows once the network
 * answers; or ZENTU_BAD_CONFIG (also announced) without a gameid. May be
 * called again after a failure. */
int zentu_init(zentu_sdk* sdk, const char* config_json);

/* Opens the login card. 0 or ZENTU_NOT_INIT; the outcome arrives as the login
 * notification (then the real-name notification), or a logout notification
 * when the player logs out inside the SDK's screens. */
int zentu_login(zentu_sdk* sdk);

/* Logs the player out: 0 (the logout notification follows), ZENTU_NOT_INIT or
 * ZENTU_NOT_LOGGED_IN. */
int zentu_logout(zentu_sdk* sdk);

/* Reports the player's role (only while a player is logged in; otherwise the
 * SDK sends nothing and 0 is still returned). role_json: an object whose keys
 * are among "serverId", "serverName", "gameRoleName", "gameRoleID",
 * "gameRoleGender", "gameUserBalance", "vipLevel", "gameUserLevel",
 * "partyName", "partyId", "creatTime", "fightPower", "professionId",
 * "profession", "friendlist", "partyRoleId", "partyRoleName"; values are text
 * or numbers (sent as their text); null or a missing key leaves the field out.
 * is_create: non-zero for a role just created. */
int zentu_report_role(zentu_sdk* sdk, const char* role_json, int is_create);

/* Pays an order: 0 (the recharge notification follows), ZENTU_PAYING,
 * ZENTU_NOT_INIT or ZENTU_NOT_LOGGED_IN.
 * order_json: an object with "productName", "cpOrderID" (the game's order id,
 * echoed as "cpOrderId" in the result), "goodsID", "productDesc" (filled in as
 * count followed by productName when missing), "extrasParams", "quantifier"
 * (text or numbers), "count" (a whole number, 0 or more), "amount" and "price"
 * (numbers; amount is what the player pays, in yuan). role_json: the paying
 * role, as for zentu_report_role. */
int zentu_pay(zentu_sdk* sdk, const char* order_json, const char* role_json);

/* Hands over an address the game was opened with (a payment app's return,
 * "QuenorAliPayScheme<gameid>://safepay/?..."). Always 0 once the address is
 * accepted, whatever the SDK made of it. */
int zentu_open_url(zentu_sdk* sdk, const char* url);

#ifdef __cplusplus
}
#endif

#endif /* ZENTU_ZENTU_H */
