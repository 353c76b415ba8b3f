// The simulator's page (tools/simulator/page.html, built into the program).
#pragma once

#include <string>

namespace zentu::simulator {

const std::string& pageHtml();

}  // namespace zentu::simulator
