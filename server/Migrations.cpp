// The sandbox's schema, step by step. Add new steps at the end; never edit a
// released one.
#include "server/Storage.h"

namespace zentu::sandbox {

// Builds the list once, on the first call, as a function-local static. Every caller gets the same
// vector, and the returned reference stays valid for the rest of the program's run. Each entry
// holds a step number, a description and an SQL script of several statements. The numbers run from
// 1 to 8 in list order.
const std::vector<Migration>& migrations() {
  // ON DELETE CASCADE removes an account's owned rows (sessions, balances, coupons, messages and
  // others) when SQLite foreign key enforcement is on. login_log, orders, mini_orders and step 8's
  // signs declare no reference, so they outlive their owners. The partial unique index
  // pay_orders_paid_once lets a publisher_orderid be paid at most once; it ignores unpaid rows and
  // empty ids.
  static const std::vector<Migration> steps = {
      {1, "channel accounts, sessions, signs, sub-accounts, SMS codes, play time", R"SQL(
CREATE TABLE accounts(
  id INTEGER PRIMARY KEY,
  username TEXT NOT NULL UNIQUE,
  phone TEXT UNIQUE,
  pw_salt TEXT,
  pw_hash TEXT,
  pw_iter INTEGER NOT NULL DEFAULT 0,
  real_name TEXT,
  id_masked TEXT,
  birth TEXT,
  verified INTEGER NOT NULL DEFAULT 0,
  force_rz INTEGER NOT NULL DEFAULT 0,
  play_limited INTEGER NOT NULL DEFAULT 0,
  cancelled INTEGER NOT NULL DEFAULT 0,
  created_at REAL NOT NULL
);
CREATE TABLE signin_secrets(
  hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created_at REAL NOT NULL
);
CREATE INDEX signin_secrets_account ON signin_secrets(account_id);
CREATE TABLE sessions(
  token_hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  game_id TEXT NOT NULL DEFAULT '',
  sid TEXT NOT NULL,
  login_time INTEGER NOT NULL,
  last_beat REAL NOT NULL,
  ended INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX sessions_account ON sessions(account_id);
CREATE TABLE signs(
  username TEXT NOT NULL,
  sign TEXT NOT NULL,
  login_time TEXT NOT NULL,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  issued_at REAL NOT NULL,
  PRIMARY KEY(username, sign)
);
CREATE TABLE sub_accounts(
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  game_id TEXT NOT NULL,
  username TEXT NOT NULL UNIQUE,
  nickname TEXT NOT NULL,
  last_used REAL NOT NULL DEFAULT 0,
  role_id TEXT NOT NULL DEFAULT '',
  role_name TEXT NOT NULL DEFAULT '',
  zone_name TEXT NOT NULL DEFAULT '',
  role_level TEXT NOT NULL DEFAULT '',
  created_at REAL NOT NULL
);
CREATE INDEX sub_accounts_owner ON sub_accounts(account_id, game_id);
CREATE TABLE sms_codes(
  id INTEGER PRIMARY KEY,
  phone TEXT NOT NULL,
  username TEXT NOT NULL DEFAULT '',
  type INTEGER NOT NULL,
  code TEXT NOT NULL,
  created_at REAL NOT NULL,
  expires_at REAL NOT NULL,
  used INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX sms_codes_phone ON sms_codes(phone, type);
CREATE TABLE play_time(
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  day TEXT NOT NULL,
  seconds REAL NOT NULL,
  PRIMARY KEY(account_id, day)
);
CREATE TABLE channel_roles(
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  game_id TEXT NOT NULL,
  sub_username TEXT NOT NULL,
  role_id TEXT NOT NULL,
  role_name TEXT NOT NULL,
  role_level TEXT NOT NULL,
  zone_id TEXT NOT NULL,
  zone_name TEXT NOT NULL,
  ext TEXT NOT NULL,
  updated_at REAL NOT NULL,
  PRIMARY KEY(account_id, game_id, sub_username, role_id, zone_id)
);
CREATE TABLE login_log(
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL,
  sub_username TEXT NOT NULL,
  game_id TEXT NOT NULL,
  channel TEXT NOT NULL,
  device TEXT NOT NULL,
  version TEXT NOT NULL,
  at REAL NOT NULL
);
)SQL"},
      {2, "publisher users, roles and orders; mini accounts", R"SQL(
CREATE TABLE publisher_users(
  id INTEGER PRIMARY KEY,
  channel_username TEXT NOT NULL,
  game_id TEXT NOT NULL,
  channel TEXT NOT NULL,
  account_id INTEGER,
  token_hash TEXT NOT NULL DEFAULT '',
  login_time INTEGER NOT NULL DEFAULT 0,
  created_at REAL NOT NULL,
  UNIQUE(channel_username, game_id)
);
CREATE TABLE publisher_roles(
  publisher_user_id INTEGER NOT NULL REFERENCES publisher_users(id) ON DELETE CASCADE,
  game_id TEXT NOT NULL,
  role_id TEXT NOT NULL,
  server_id TEXT NOT NULL,
  params TEXT NOT NULL,
  updated_at REAL NOT NULL,
  PRIMARY KEY(publisher_user_id, game_id, role_id, server_id)
);
CREATE TABLE orders(
  orderid TEXT PRIMARY KEY,
  publisher_user_id INTEGER NOT NULL,
  game_id TEXT NOT NULL,
  channel TEXT NOT NULL,
  cporderid TEXT NOT NULL,
  amount TEXT NOT NULL,
  count TEXT NOT NULL,
  goodsid TEXT NOT NULL,
  goodsname TEXT NOT NULL,
  role_id TEXT NOT NULL,
  server_id TEXT NOT NULL,
  extrasparams TEXT NOT NULL,
  sign TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'created',
  params TEXT NOT NULL,
  created_at REAL NOT NULL
);
CREATE INDEX orders_user ON orders(publisher_user_id);
CREATE TABLE mini_accounts(
  id INTEGER PRIMARY KEY,
  username TEXT NOT NULL UNIQUE,
  pw_salt TEXT NOT NULL,
  pw_hash TEXT NOT NULL,
  pw_iter INTEGER NOT NULL,
  real_name TEXT,
  id_masked TEXT,
  birth TEXT,
  verified INTEGER NOT NULL DEFAULT 0,
  balance INTEGER NOT NULL DEFAULT 0,
  created_at REAL NOT NULL
);
CREATE TABLE mini_roles(
  account_id INTEGER NOT NULL REFERENCES mini_accounts(id) ON DELETE CASCADE,
  game_id TEXT NOT NULL,
  role_id TEXT NOT NULL,
  server_id TEXT NOT NULL,
  params TEXT NOT NULL,
  updated_at REAL NOT NULL,
  PRIMARY KEY(account_id, game_id, role_id, server_id)
);
CREATE TABLE mini_orders(
  orderid TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL,
  pay_type TEXT NOT NULL,
  amount_cents INTEGER NOT NULL,
  game_order TEXT NOT NULL,
  status TEXT NOT NULL,
  params TEXT NOT NULL,
  created_at REAL NOT NULL
);
)SQL"},
      {3, "balances and their movements, channel pay orders, coupons, payment settings", R"SQL(
CREATE TABLE balances(
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  ptb INTEGER NOT NULL DEFAULT 0,
  djq INTEGER NOT NULL DEFAULT 0,
  starcoin INTEGER NOT NULL DEFAULT 0,
  wallet INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE balance_moves(
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  income INTEGER NOT NULL,
  screen INTEGER NOT NULL DEFAULT 0,
  cents INTEGER NOT NULL,
  remark TEXT NOT NULL,
  ref TEXT NOT NULL DEFAULT '',
  at REAL NOT NULL
);
CREATE INDEX balance_moves_account ON balance_moves(account_id, kind, income, at);
CREATE TABLE pay_orders(
  orderno TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  client_order TEXT NOT NULL DEFAULT '',
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  sub_username TEXT NOT NULL DEFAULT '',
  game_id TEXT NOT NULL DEFAULT '',
  publisher_orderid TEXT NOT NULL DEFAULT '',
  paytype TEXT NOT NULL,
  amount_cents INTEGER NOT NULL,
  pay_cents INTEGER NOT NULL,
  user_coupon_id INTEGER,
  product TEXT NOT NULL DEFAULT '',
  outcome TEXT NOT NULL,
  status TEXT NOT NULL,
  handoff TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  created_at REAL NOT NULL,
  settled_at REAL
);
CREATE INDEX pay_orders_account ON pay_orders(account_id, kind, created_at);
CREATE INDEX pay_orders_handoff ON pay_orders(handoff);
CREATE UNIQUE INDEX pay_orders_paid_once ON pay_orders(publisher_orderid)
  WHERE status = 'paid' AND publisher_orderid != '';
CREATE TABLE pay_forced_outcomes(
  id INTEGER PRIMARY KEY,
  outcome TEXT NOT NULL,
  remaining INTEGER NOT NULL
);
CREATE TABLE pay_settings(
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE coupons(
  id INTEGER PRIMARY KEY,
  game_id TEXT NOT NULL DEFAULT '',
  gamename TEXT NOT NULL,
  name TEXT NOT NULL,
  pay_cents INTEGER NOT NULL,
  coupon_cents INTEGER NOT NULL,
  remain INTEGER NOT NULL,
  condition TEXT NOT NULL,
  condition2 TEXT NOT NULL DEFAULT '',
  paytypes TEXT NOT NULL DEFAULT '',
  valid_days INTEGER NOT NULL
);
CREATE TABLE user_coupons(
  id INTEGER PRIMARY KEY,
  coupon_id INTEGER NOT NULL REFERENCES coupons(id) ON DELETE CASCADE,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  status INTEGER NOT NULL DEFAULT 1,
  claimed_at REAL NOT NULL,
  end_at REAL NOT NULL,
  used_order TEXT NOT NULL DEFAULT '',
  UNIQUE(coupon_id, account_id)
);
)SQL"},
      {4, "user-centre content: bookings, articles, gifts, servers, messages, comments", R"SQL(
CREATE TABLE games(
  id INTEGER PRIMARY KEY,
  gamename TEXT NOT NULL,
  pic1 TEXT NOT NULL,
  welfare TEXT NOT NULL,
  gamesize TEXT NOT NULL,
  downloadnum INTEGER NOT NULL,
  box_discount TEXT NOT NULL,
  fuli TEXT NOT NULL,
  booking INTEGER NOT NULL
);
CREATE TABLE bookings(
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  game INTEGER NOT NULL REFERENCES games(id) ON DELETE CASCADE,
  at REAL NOT NULL,
  PRIMARY KEY(account_id, game)
);
CREATE TABLE articles(
  id INTEGER PRIMARY KEY,
  game_id TEXT NOT NULL DEFAULT '',
  kind TEXT NOT NULL,
  title TEXT NOT NULL,
  posted_at REAL NOT NULL,
  pic1 TEXT NOT NULL,
  openurl TEXT NOT NULL,
  flag TEXT NOT NULL DEFAULT '',
  flag_color TEXT NOT NULL DEFAULT ''
);
CREATE INDEX articles_kind ON articles(kind, game_id, posted_at);
CREATE TABLE gifts(
  id INTEGER PRIMARY KEY,
  game_id TEXT NOT NULL DEFAULT '',
  name TEXT NOT NULL,
  card_context TEXT NOT NULL,
  excerpt TEXT NOT NULL,
  end_at REAL NOT NULL,
  remain INTEGER NOT NULL
);
CREATE TABLE gift_claims(
  gift_id INTEGER NOT NULL REFERENCES gifts(id) ON DELETE CASCADE,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  code TEXT NOT NULL,
  at REAL NOT NULL,
  PRIMARY KEY(gift_id, account_id)
);
CREATE TABLE game_servers(
  id INTEGER PRIMARY KEY,
  game_id TEXT NOT NULL DEFAULT '',
  servername TEXT NOT NULL,
  open_at REAL NOT NULL
);
CREATE TABLE messages(
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  content TEXT NOT NULL,
  url TEXT NOT NULL,
  added_at REAL NOT NULL,
  is_read INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX messages_account ON messages(account_id, added_at);
CREATE TABLE comments(
  id INTEGER PRIMARY KEY,
  game_id TEXT NOT NULL DEFAULT '',
  pid INTEGER NOT NULL DEFAULT 0,
  author TEXT NOT NULL,
  full_name TEXT NOT NULL,
  content TEXT NOT NULL,
  created_at REAL NOT NULL,
  good INTEGER NOT NULL DEFAULT 0,
  level INTEGER NOT NULL DEFAULT 0,
  goldcoin TEXT NOT NULL DEFAULT '',
  vip INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX comments_game ON comments(game_id, pid, created_at);
CREATE TABLE comment_likes(
  comment_id INTEGER NOT NULL REFERENCES comments(id) ON DELETE CASCADE,
  username TEXT NOT NULL,
  PRIMARY KEY(comment_id, username)
);
)SQL"},
      {5, "sessions that end: signs and secrets bound to their login, hashed signs, mini sessions, SMS tries, "
          "password failures", R"SQL(
DELETE FROM signs;
UPDATE sessions SET ended = 1;
ALTER TABLE signs ADD COLUMN session_hash TEXT NOT NULL DEFAULT '';
CREATE INDEX signs_session ON signs(session_hash);
CREATE INDEX signs_account ON signs(account_id);
CREATE INDEX signs_issued ON signs(issued_at);
CREATE INDEX sessions_beat ON sessions(last_beat);
ALTER TABLE signin_secrets ADD COLUMN session_hash TEXT NOT NULL DEFAULT '';
ALTER TABLE publisher_users ADD COLUMN session_hash TEXT NOT NULL DEFAULT '';
UPDATE publisher_users SET token_hash = '';
ALTER TABLE sms_codes ADD COLUMN tries INTEGER NOT NULL DEFAULT 0;
CREATE INDEX sms_codes_created ON sms_codes(created_at);
CREATE TABLE mini_sessions(
  token_hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES mini_accounts(id) ON DELETE CASCADE,
  issued_at REAL NOT NULL
);
CREATE INDEX mini_sessions_account ON mini_sessions(account_id);
CREATE INDEX mini_sessions_issued ON mini_sessions(issued_at);
CREATE TABLE login_failures(
  key TEXT PRIMARY KEY,
  failures INTEGER NOT NULL,
  last_at REAL NOT NULL,
  blocked_until REAL NOT NULL
);
)SQL"},
      {6, "login records found by time, for pruning", R"SQL(
CREATE INDEX login_log_at ON login_log(at);
)SQL"},
      {7, "payment orders listed newest first", R"SQL(
CREATE INDEX pay_orders_created ON pay_orders(created_at);
)SQL"},
      {8, "a login is one row keyed by an integer (token, sign and sign-in secret hashes); sub-account signs "
          "name it. Logins stored before end: players sign in again", R"SQL(
DROP TABLE signs;
DROP TABLE signin_secrets;
DROP TABLE sessions;
CREATE TABLE sessions(
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  game_id TEXT NOT NULL DEFAULT '',
  login_time INTEGER NOT NULL,
  last_beat REAL NOT NULL,
  ended INTEGER NOT NULL DEFAULT 0,
  token_hash TEXT NOT NULL,
  sign_hash TEXT NOT NULL,
  secret_hash TEXT NOT NULL
);
CREATE INDEX sessions_account ON sessions(account_id);
CREATE INDEX sessions_beat ON sessions(last_beat);
CREATE TABLE signs(
  id INTEGER PRIMARY KEY,
  session_id INTEGER NOT NULL,
  username TEXT NOT NULL,
  sign_hash TEXT NOT NULL,
  issued_at REAL NOT NULL
);
CREATE INDEX signs_session ON signs(session_id, username);
CREATE INDEX signs_issued ON signs(issued_at);
UPDATE publisher_users SET token_hash = '', session_hash = '';
)SQL"},
  };
  // Step 5 deletes every sign and ends every session before adding session_hash columns that
  // default to empty, so no earlier row is left unbound. Step 8 drops sessions, signs and
  // signin_secrets, recreates sessions and signs with integer ids, and clears the publisher token
  // and session hashes. As a result, every login stored before step 8 is lost.
  return steps;
}

}  // namespace zentu::sandbox
