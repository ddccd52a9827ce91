#pragma once
// The computer's name as the user's other machines show it.
#include <string>

namespace cloud_sync {

// The pretty host name the user set (PRETTY_HOSTNAME in /etc/machine-info), else the host
// name, else "This computer".
std::string mac_name();

// The same from a given machine-info file and host name (for tests).
std::string mac_name_from(const std::string& machine_info_path, const std::string& host_name);

}  // namespace cloud_sync
