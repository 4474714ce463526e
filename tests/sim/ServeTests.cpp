// qentsim serve's host side without a browser: which requests the server admits, the files the
// page and the host exchange, and what the page's requests do to the host (the page itself is
// tested in Chromium by tests/serve/).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/host/panels/HostWindow.h"
#include "sim/host/UserDialogs.h"
#include "sim/serve/Base64.h"
#include "sim/serve/PageRequests.h"
#include "sim/serve/PageSession.h"
#include "sim/serve/PageState.h"
#include "sim/serve/WebServer.h"
#include "tests/support/ArtifactPath.h"

namespace {

using QentSim::PageSession;
using QentSim::WebServer;

TEST(WebServerChecks, OnlyThePagesOwnHostAndOriginPass) {
  EXPECT_TRUE(WebServer::sameHost("127.0.0.1:8765", 8765));
  EXPECT_TRUE(WebServer::sameHost("localhost:8765", 8765));
  // A name that resolves here (DNS rebinding), another port, or a look-alike must not pass.
  for (const char* host :
       {"evil.example:8765", "127.0.0.1.evil.example:8765", "127.0.0.1:87650", "127.0.0.1:876",
        "127.0.0.1", "", "127.0.0.1:8765:8765", "x127.0.0.1:8765"})
    EXPECT_FALSE(WebServer::sameHost(host, 8765)) << host;
  EXPECT_TRUE(WebServer::sameOrigin("http://127.0.0.1:8765", 8765));
  EXPECT_TRUE(WebServer::sameOrigin("http://localhost:8765", 8765));
  for (const char* origin : {"null", "https://127.0.0.1:8765", "http://evil.example:8765",
                             "http://127.0.0.1:8765@evil.example", "http://127.0.0.1:8765/",
                             "http://127.0.0.1:8765.evil.example", "", "127.0.0.1:8765"})
    EXPECT_FALSE(WebServer::sameOrigin(origin, 8765)) << origin;
}

TEST(Base64, RoundTripsEveryLengthAndRefusesWhatIsNotBase64) {
  std::vector<std::uint8_t> bytes;
  for (int length = 0; length < 8; ++length) {
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(QentSim::decodeBase64(QentSim::encodeBase64(bytes), &back)) << length;
    EXPECT_EQ(back, bytes) << length;
    bytes.push_back(static_cast<std::uint8_t>(0xF0 + length * 7));
  }
  EXPECT_EQ(QentSim::encodeBase64({'M', 'a', 'n', 'y'}), "TWFueQ==");
  std::vector<std::uint8_t> untouched{1, 2, 3};
  for (const char* bad : {"TWFue", "TW=u", "TWFu\n", "T===", "TWF!", "=AAA"}) {
    EXPECT_FALSE(QentSim::decodeBase64(bad, &untouched)) << bad;
    EXPECT_EQ(untouched, (std::vector<std::uint8_t>{1, 2, 3})) << bad;
  }
}

// The person at the page, answering alerts as told and recording what was asked.
class Person final : public QentSim::UserDialogs {
 public:
  int answer = 1;
  std::vector<std::string> asked;
  int alert(const std::string& message, const std::vector<std::string>&) override {
    asked.push_back(message);
    return answer;
  }
  std::string chooseFile(QentSim::DialogKind, const std::string&, const std::string&) override {
    return {};
  }
};

class ServeSession : public ::testing::Test {
 protected:
  void SetUp() override {
    QentSim::ServeOptions options;
    options.modulePath = QentTest::artifactPath("qentlink.hox3");
    session_ = std::make_unique<PageSession>(options);
    std::string why;
    ASSERT_TRUE(session_->start(&why)) << why;
  }
  // Runs a request and settles; the request's verdict.
  bool ask(const std::string& request, std::string* why) {
    const bool ran = QentSim::runPageRequest(*session_, request, why);
    std::string unsettled;
    EXPECT_TRUE(session_->settle(&unsettled)) << unsettled;
    return ran;
  }
  void run(const std::string& request) {
    std::string why;
    ASSERT_TRUE(ask(request, &why)) << request << ": " << why;
  }
  nlohmann::json state() { return QentSim::pageState(*session_); }

  std::unique_ptr<PageSession> session_;
};

TEST_F(ServeSession, RefusedRequestsSayWhyAndChangeNothing) {
  const nlohmann::json before = state();
  ASSERT_EQ(before["keyboards"][0]["knobs"][0]["name"], "Cutoff");
  for (const char* bad : {"",
                          "{",
                          "[]",
                          "42",
                          R"({"kind":"turn"})",
                          R"({"type":7})",
                          R"({"type":"fly"})",
                          R"({"type":"turn","keyboard":1,"element":"AsgnKnob1"})",
                          R"({"type":"turn","keyboard":1,"element":"AsgnKnob1","ticks":1.5})",
                          R"({"type":"turn","keyboard":2,"element":"AsgnKnob1","ticks":1})",
                          R"({"type":"turn","keyboard":0,"element":"AsgnKnob1","ticks":1})",
                          R"({"type":"turn","keyboard":1,"element":"F1","ticks":1})",
                          R"({"type":"turn","keyboard":1,"element":"AsgnKnob1","ticks":-100000})",
                          R"({"type":"tap","keyboard":1,"element":"DataDial"})",
                          R"({"type":"tap","keyboard":1,"element":null})",
                          R"({"type":"select-track","track":"Nowhere"})",
                          R"({"type":"menu","menu":"Devices","title":"Nothing"})",
                          R"({"type":"window-press","control":"Page1"})",
                          R"({"type":"window-close"})",
                          R"({"type":"dialog","button":1})"}) {
    std::string why;
    EXPECT_FALSE(ask(bad, &why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
  EXPECT_EQ(state(), before);
}

TEST_F(ServeSession, AKnobTurnMovesTheDisplayAndTheHostsParameter) {
  const nlohmann::json before = state();
  run(R"({"type":"turn","keyboard":1,"element":"AsgnKnob1","ticks":4})");
  const nlohmann::json after = state();
  EXPECT_NE(after["keyboards"][0]["knobs"][0]["value"],
            before["keyboards"][0]["knobs"][0]["value"]);
  const auto& was = before["host"]["instrument"]["parameters"][0];
  const auto& now = after["host"]["instrument"]["parameters"][0];
  ASSERT_EQ(now["title"], "Cutoff");
  EXPECT_GT(now["position"].get<double>(), was["position"].get<double>());
  // The display shows what the host holds.
  EXPECT_EQ(after["keyboards"][0]["knobs"][0]["value"], now["text"]);
}

TEST_F(ServeSession, TheResetQuestionGoesToThePersonOnlyWhenNothingIsQueued) {
  Person person;
  session_->host().setUserDialogs(&person);
  const std::string title = session_->host().menuTitles("Devices").at(0);
  run(R"({"type":"menu","menu":"Devices","title":")" + title + R"("})");
  ASSERT_FALSE(state()["window"].is_null());
  run(R"({"type":"window-press","control":"Page1"})");
  run(R"({"type":"window-press","control":"Button3"})");
  run(R"({"type":"window-type","control":"DisplayName","text":"DrumEd"})");
  auto label = [&] { return state()["keyboards"][0]["keys"][2].get<std::string>(); };
  ASSERT_EQ(label(), "DrumEd");

  person.answer = 2;  // keep
  run(R"({"type":"window-press","control":"ResetButton"})");
  ASSERT_EQ(person.asked.size(), 1u);
  EXPECT_FALSE(person.asked[0].empty());
  EXPECT_EQ(label(), "DrumEd");

  // A queued answer is the scenario's and comes first: the person is not asked.
  session_->host().queueAlertAnswer(2);
  person.answer = 1;
  run(R"({"type":"window-press","control":"ResetButton"})");
  EXPECT_EQ(person.asked.size(), 1u);
  EXPECT_EQ(label(), "DrumEd");

  run(R"({"type":"window-press","control":"ResetButton"})");
  EXPECT_EQ(person.asked.size(), 2u);
  EXPECT_NE(label(), "DrumEd");
  session_->host().setUserDialogs(nullptr);
  EXPECT_EQ(session_->stop(), "");
}

}  // namespace
