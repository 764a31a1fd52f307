// The network set-up file's text.
#include <gtest/gtest.h>

#include "config/network_setup.hpp"
#include "config/settings.hpp"

namespace pellmar::config {
namespace {

// The user directory comes back in upper case without its final backslash, so "c:\" gives "C:",
// while the shared directory keeps its case and its backslash. A lone LF ends a line too, and text
// after the second line changes neither directory.
TEST(ConfigNetwork, SetUpText) {
  struct Case {
    std::string text;
    const char* user;
    const char* shared;
  } cases[] = {
      {"f:\\users\\bob\\\r\nS:\\Shared\\\r\n", "F:\\USERS\\BOB", "S:\\Shared\\"},
      {"c:\\\r\n", "C:", ""},
      {"c:\\home", "C:\\HOME", ""},
      {"\r\nS:\\SHARED\r\n", "", "S:\\SHARED"},
      {"", "", ""},
      {"d:\\u\nx:\\s\nthird line\n", "D:\\U", "x:\\s"},
      {std::string(120, 'a') + "\r\n" + std::string(90, 'b'), nullptr, nullptr},
  };
  for (const Case& c : cases) {
    NetworkSetup net;
    net.CurrentLogStamp = 5;
    ParseNetworkSetupText(c.text, net);
    if (c.user) {
      EXPECT_EQ(net.NetworkUserDirectory, c.user) << c.text;
      EXPECT_EQ(net.NetworkSharedDirectory, c.shared) << c.text;
    } else {
      // Both directories are cut to 80 characters, from 120 and 90 here.
      EXPECT_EQ(net.NetworkUserDirectory, std::string(80, 'A'));
      EXPECT_EQ(net.NetworkSharedDirectory, std::string(80, 'b'));
    }
    // Parsing leaves the mode and the stamp set above alone.
    EXPECT_FALSE(net.NetworkMode);
    EXPECT_EQ(net.CurrentLogStamp, 5);
  }
}

}  // namespace
}  // namespace pellmar::config
