/*
 * c-game: a game written in C that links the Zentu SDK from its installed
 * package (CMake: find_package(ZentuSDK CONFIG); or pkg-config zentu-demo).
 *
 * It does what a game's C main loop does: creates the SDK, starts it for game
 * 1001, pumps it once per frame, and on the init notification opens the login
 * card, where the sample game's scripted player (zentu/zentu_demo.h) signs in
 * as a sandbox account. On the login notification it reports the role, logs
 * out and ends: exit status 0 once the login succeeded, 1 otherwise.
 *
 *   c-game --server URL [--data DIR] [--resources DIR] [--user NAME] [--password TEXT] [--timeout SECONDS]
 *
 * --resources names the installed share/zentu folder (QNSDK.bundle and the
 * sample game's bundle); by default the one of the package it was built against.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <zentu/zentu.h>
#include <zentu/zentu_demo.h>

#ifndef ZENTU_RESOURCE_DIR
#define ZENTU_RESOURCE_DIR "share/zentu"
#endif

enum stage { STARTING, SIGNING_IN, LOGGING_OUT, DONE };

struct game {
  zentu_sdk* sdk;
  const char* user;
  const char* password;
  enum stage stage;
  int ok;
};

static double seconds_now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static void frame_pause(void) {
  struct timespec ts = {0, 10 * 1000 * 1000}; /* a 100 Hz frame loop */
  nanosleep(&ts, NULL);
}

/* The "error" code of a result dictionary (the SDK always writes it as a number). */
static int result_error(const char* json) {
  const char* at = strstr(json, "\"error\":");
  return at ? atoi(at + strlen("\"error\":")) : -1;
}

/* Prints a result with its "user_token" value left out: a game never logs the token. */
static void print_result(const char* name, const char* json) {
  const char* token = strstr(json, "\"user_token\":\"");
  if (!token) {
    printf("[c-game] <- %s %s\n", name, json);
    return;
  }
  const char* value = token + strlen("\"user_token\":\"");
  const char* end = strchr(value, '"');
  printf("[c-game] <- %s %.*s***%s\n", name, (int)(value - json), json, end ? end : "\"");
}

static void on_notification(const char* name, const char* result_json, void* user_data) {
  struct game* g = (struct game*)user_data;
  print_result(name, result_json);
  int error = result_error(result_json);
  if (strcmp(name, ZENTU_NOTI_INIT) == 0 && g->stage == STARTING) {
    if (error != 0) {
      g->stage = DONE;
      return;
    }
    int rc = zentu_login(g->sdk);
    printf("[c-game] zentu_login returns %d; the scripted player signs in as %s\n", rc, g->user);
    rc = rc == ZENTU_OK ? zentu_demo_player_start(g->sdk, g->user, g->password) : rc;
    g->stage = rc == ZENTU_OK ? SIGNING_IN : DONE;
  } else if (strcmp(name, ZENTU_NOTI_LOGIN) == 0 && g->stage == SIGNING_IN) {
    g->ok = error == 0;
    zentu_demo_player_stop(g->sdk);
    if (!g->ok) {
      g->stage = DONE;
      return;
    }
    printf("[c-game] zentu_report_role returns %d\n",
           zentu_report_role(g->sdk, "{\"gameRoleID\":\"r1\",\"gameRoleName\":\"Aster\",\"gameUserLevel\":12,"
                                     "\"serverId\":\"s1\",\"serverName\":\"Server 1\"}", 1));
    printf("[c-game] zentu_logout returns %d\n", zentu_logout(g->sdk));
    g->stage = LOGGING_OUT;
  } else if (strcmp(name, ZENTU_NOTI_LOGOUT) == 0 && g->stage == LOGGING_OUT) {
    g->stage = DONE;
  }
}

static void on_log(const char* line, void* user_data) {
  (void)user_data;
  printf("  %s\n", line);
}

static int usage(void) {
  fprintf(stderr, "usage: c-game --server URL [--data DIR] [--resources DIR] [--user NAME] "
                  "[--password TEXT] [--timeout SECONDS]\n");
  return 2;
}

/* Appends "key":"value" (value JSON-escaped) to the settings text. */
static int add_setting(char* out, size_t size, const char* key, const char* value) {
  size_t used = strlen(out);
  int n = snprintf(out + used, size - used, "%s\"%s\":\"", used > 1 ? "," : "", key);
  if (n < 0 || (size_t)n >= size - used) return -1;
  used += (size_t)n;
  for (const char* p = value; *p; ++p) {
    if (used + 3 >= size) return -1;
    if (*p == '"' || *p == '\\') out[used++] = '\\';
    out[used++] = *p;
  }
  out[used++] = '"';
  out[used] = '\0';
  return 0;
}

int main(int argc, char** argv) {
  const char* server = NULL;
  const char* data = "c-game-data";
  const char* resources = ZENTU_RESOURCE_DIR;
  double timeout = 60;
  struct game g = {NULL, "adult01", "sandbox123", STARTING, 0};
  for (int i = 1; i < argc; ++i) {
    if (i + 1 >= argc) return usage();
    const char* value = argv[++i];
    if (strcmp(argv[i - 1], "--server") == 0) server = value;
    else if (strcmp(argv[i - 1], "--data") == 0) data = value;
    else if (strcmp(argv[i - 1], "--resources") == 0) resources = value;
    else if (strcmp(argv[i - 1], "--user") == 0) g.user = value;
    else if (strcmp(argv[i - 1], "--password") == 0) g.password = value;
    else if (strcmp(argv[i - 1], "--timeout") == 0) timeout = atof(value);
    else return usage();
  }
  if (!server) return usage();

  char images[4096], bundle[4096], settings[16384] = "{";
  snprintf(images, sizeof images, "%s/QNSDK.bundle", resources);
  snprintf(bundle, sizeof bundle, "%s/sample-bundle", resources);
  if (add_setting(settings, sizeof settings, "serverURL", server) || add_setting(settings, sizeof settings, "dataFolder", data) ||
      add_setting(settings, sizeof settings, "bundlePath", bundle) ||
      add_setting(settings, sizeof settings, "resourceBundle", images) || strlen(settings) + 2 > sizeof settings) {
    fprintf(stderr, "c-game: arguments too long\n");
    return 2;
  }
  strcat(settings, "}");

  printf("[c-game] Zentu SDK %s\n", zentu_version());
  int rc = zentu_create(settings, &g.sdk);
  if (rc != ZENTU_OK) {
    fprintf(stderr, "c-game: zentu_create: %s\n", zentu_code_name(rc));
    return 1;
  }
  zentu_set_log_sink(g.sdk, on_log, NULL);
  zentu_set_notification_callback(g.sdk, on_notification, &g);
  rc = zentu_init(g.sdk, "{\"gameid\":\"1001\"}");
  printf("[c-game] zentu_init returns %d (%s)\n", rc, zentu_code_name(rc));
  if (rc != ZENTU_OK) g.stage = DONE;

  const double end = seconds_now() + timeout;
  while (g.stage != DONE && seconds_now() < end) {
    zentu_pump(g.sdk, 4); /* the SDK's share of this frame */
    frame_pause();
  }
  if (g.stage != DONE) printf("[c-game] timed out\n");
  zentu_destroy(g.sdk);
  printf("[c-game] %s\n", g.ok ? "signed in through the login card; done" : "no successful login");
  return g.ok ? 0 : 1;
}
