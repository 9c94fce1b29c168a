// The fault guard against a helper library that faults on purpose, on the
// test's own thread and on worker threads, many times in a row.
#include "app/FaultGuard.h"

#include "support/TestSupport.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using FaultNow = int(WINAPI*)(const char*);

class FaultGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library = LoadLibraryA("faulty_helper.dll");
    ASSERT_NE(library, nullptr) << GetLastError();
    faultNow = reinterpret_cast<FaultNow>(reinterpret_cast<void*>(GetProcAddress(library, "FaultNow")));
    ASSERT_NE(faultNow, nullptr);
  }
  void TearDown() override { FreeLibrary(library); }

  // One guarded call: the helper's result, or -1 with the fault code.
  int Call(const char* kind, DWORD* code) {
    int result = -1;
    auto call = [&] { result = faultNow(kind); };
    *code = 0;
    return CallGuarded(call, code) ? result : -1;
  }

  HMODULE library = nullptr;
  FaultNow faultNow = nullptr;
};

TEST_F(FaultGuardTest, FaultsReturnToTheCaller) {
  const struct {
    const char* kind;
    DWORD code;
  } cases[] = {
      {"AV", EXCEPTION_ACCESS_VIOLATION},
      {"DIV", EXCEPTION_INT_DIVIDE_BY_ZERO},
      {"ILL", EXCEPTION_ILLEGAL_INSTRUCTION},
  };
  for (int round = 0; round < 200; ++round) {
    for (const auto& c : cases) {
      DWORD code = 0;
      ASSERT_EQ(Call(c.kind, &code), -1) << c.kind << " round " << round;
      ASSERT_EQ(code, c.code) << c.kind;
      ASSERT_EQ(Call("fine", &code), 1);
      ASSERT_EQ(code, 0u);
    }
  }
}

TEST_F(FaultGuardTest, ProgramGoesOnNormallyAfterwards) {
  DWORD code = 0;
  ASSERT_EQ(Call("AV", &code), -1);
  // C++ exceptions and nested guards still work after a recovered fault.
  EXPECT_THROW(throw std::runtime_error("after a fault"), std::runtime_error);
  int inner = 0;
  auto outer = [&] {
    DWORD innerCode = 0;
    inner = Call("DIV", &innerCode);
    faultNow("AV");  // caught by the outer guard
  };
  EXPECT_FALSE(CallGuarded(outer, &code));
  EXPECT_EQ(inner, -1);
  EXPECT_EQ(code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  std::vector<std::string> grown(1000, "memory still works");
  EXPECT_EQ(grown.back(), "memory still works");
}

TEST_F(FaultGuardTest, WorkerThreadsRecoverToo) {
  std::atomic<int> recovered{0};
  std::atomic<int> completed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const char* kinds[] = {"AV", "DIV", "ILL", "fine"};
      for (int i = 0; i < 250; ++i) {
        DWORD code = 0;
        if (Call(kinds[(i + t) % 4], &code) == -1) ++recovered;
        else ++completed;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(recovered.load(), 750);
  EXPECT_EQ(completed.load(), 250);
}

TEST(FaultGuardPlainTest, NonFaultingCallRuns) {
  int value = 0;
  auto call = [&] { value = 42; };
  DWORD code = 7;
  EXPECT_TRUE(CallGuarded(call, &code));
  EXPECT_EQ(value, 42);
  EXPECT_EQ(code, 7u);  // left alone when nothing faulted
}

}  // namespace
