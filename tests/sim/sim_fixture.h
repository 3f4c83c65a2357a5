// A running vesk-sim on free ports, and the client side of its protocol as
// the program speaks it: HTTPS trusting the test CA, cookies kept by hand.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace simtest {

struct Ports {
  int control = 0, login = 0, web = 0, push = 0;
};

class SimProcess {
 public:
  // Starts vesk-sim with these extra arguments; fails the test if it does not come up.
  explicit SimProcess(const std::string &extraArgs);
  ~SimProcess();
  const Ports &ports() const { return ports_; }

 private:
  pid_t pid_ = -1;
  Ports ports_;
};

struct Answer {
  int status = 0;  // 0: no answer (connection failed or broken)
  std::string body;
  httplib::Headers headers;
};

// The test CA and the server certificate (VESK_SIM_CA / _CERT / _KEY).
std::string CaPath();

class SimTest : public ::testing::Test {
 public:
  static SimProcess *sim_;

 protected:
  static constexpr int kHoldMs = 1200;
  static void SetUpTestSuite();
  void SetUp() override;

  // The service's endpoints; cookies gathered so far go with every request.
  Answer Get(int port, const std::string &target);
  Answer Post(int port, const std::string &target, const std::string &body);
  // The control interface.
  nlohmann::json Control(const std::string &path, const nlohmann::json &body = nullptr);
  nlohmann::json State() { return Control("/api/state"); }

  // Runs the whole login as the program does; returns the sid.
  std::string LogIn();
  std::string SyncBody(const nlohmann::json &keys) const;  // keys: the state's syncKeys
  std::string SyncCheckPath(const nlohmann::json &keys) const;
  std::string SyncCheckBody(const nlohmann::json &keys) const;

  const Ports &ports() const { return sim_->ports(); }
  // The cookies gathered so far, as a Cookie line's value.
  std::string CookieLine() const;
  std::map<std::string, std::string> cookies_;
  std::string sid_;
  std::string uin_;
  std::string passTicket_;  // from the redirect page's body

 private:
  Answer Exchange(int port, const std::string &method, const std::string &target, const std::string &body);
};

std::chrono::milliseconds Elapsed(std::chrono::steady_clock::time_point since);

}  // namespace simtest
