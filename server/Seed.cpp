// The published test accounts (listed in the README's sandbox section).
#include <cstdio>

#include "server/Accounts.h"
#include "server/IdNumber.h"
#include "server/Routes.h"
#include "server/Sandbox.h"

namespace zentu::sandbox {

namespace {
// A well-formed identity number for a birth date "YYYYMMDD".
std::string idNumberFor(const std::string& birth) {
  // Six fixed digits, the eight-digit birth date and three more digits make the seventeen
  // characters that idCheckCharacter turns into the eighteenth.
  std::string first17 = "110101" + birth + "123";
  return first17 + idCheckCharacter(first17);
}
}  // namespace

void seedAccounts(Sandbox& sandbox) {
  const std::string& password = sandbox.options().seedPassword;
  std::string today = dateText(sandbox.now());
  // The first four characters of today's date text are read as the year and twelve is subtracted.
  // A year Y gives (Y-12) followed by 0101, so the minor turns twelve on 1 January of the current
  // year and is twelve on any day of it.
  std::string minorBirth = std::to_string(std::stoi(today.substr(0, 4)) - 12) + "0101";

  NewAccount adult{"adult01", password, "13800000001"};
  adult.realName = "沙盒成人";
  adult.idNumber = idNumberFor("19900101");

  NewAccount unverified{"unverified01", password, "13800000002"};

  NewAccount minor{"minor01", password, "13800000003"};
  minor.realName = "沙盒少年";
  minor.idNumber = idNumberFor(minorBirth);

  NewAccount forced{"forcerz01", password, "13800000004"};
  forced.forceRz = true;

  NewAccount limited{"limited01", password, "13800000005"};
  limited.realName = "沙盒限时";
  limited.idNumber = idNumberFor("19850615");
  limited.playLimited = true;

  // All five creates run in one transaction, so a throw from any of them rolls the rest back and
  // no partial set of seed accounts remains.
  sandbox.storage().transaction([&] {
    for (const NewAccount* a : {&adult, &unverified, &minor, &forced, &limited}) accounts::create(sandbox, *a);
  });
}

}  // namespace zentu::sandbox
