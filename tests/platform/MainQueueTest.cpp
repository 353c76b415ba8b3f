/*
 * Tests for the main-thread scheduling pieces: the MainQueue with its due-time ordering, drain
 * budgets, cancellation and cross-thread posting; Timer and TimerSource built on it;
 * NotificationCenter delivery; runtime resets of singletons; and the worker SerialQueue. Most
 * tests step a manual clock with advance() and never sleep. Those that call resetForTests with
 * manualClock false run against the system clock and bound how long they wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "platform/Singleton.h"
#include "platform/Timer.h"
#include "platform/WorkerPool.h"

using namespace zentu;

TEST(MainQueue, RunsPostedWorkInOrderOfDueTimeThenPosting) {
  auto& q = MainQueue::main();
  std::string order;
  q.postAfter(2, [&] { order += "c"; });
  q.post([&] { order += "a"; });
  q.postAfter(1, [&] { order += "b"; });
  q.post([&] { order += "A"; });
  q.runUntilIdle();
  // Only zero-delay tasks are due, so runUntilIdle runs them in posting order and leaves the
  // delayed ones.
  EXPECT_EQ(order, "aA");
  // After 1.5 s only the task due at 1 is reached; the further 0.5 s brings the clock to 2 for the
  // last one.
  q.advance(1.5);
  EXPECT_EQ(order, "aAb");
  q.advance(0.5);
  EXPECT_EQ(order, "aAbc");
}

TEST(MainQueue, AdvanceSetsTheClockToEachTasksDueTime) {
  auto& q = MainQueue::main();
  const double start = Runtime::clock().now();
  std::vector<double> seen;
  q.postAfter(3, [&] {
    seen.push_back(Runtime::clock().now() - start);
    q.postAfter(3, [&] { seen.push_back(Runtime::clock().now() - start); });
  });
  // The first task runs with the clock at 3 and posts a task due at 6, which still falls inside
  // the 10-second advance. The clock then ends at 10.
  q.advance(10);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_DOUBLE_EQ(seen[0], 3);
  EXPECT_DOUBLE_EQ(seen[1], 6);
  EXPECT_DOUBLE_EQ(Runtime::clock().now() - start, 10);
}

TEST(MainQueue, DrainRunsOnlyWorkQueuedBeforeTheFrame) {
  auto& q = MainQueue::main();
  int runs = 0;
  std::function<void()> again = [&] {
    ++runs;
    // Each run posts itself again, but a drain only runs what was queued when it began, so each
    // drain runs one task.
    q.post(again);
  };
  q.post(again);
  EXPECT_EQ(q.drain(), 1u);
  EXPECT_EQ(q.drain(), 1u);
  EXPECT_EQ(runs, 2);
}

TEST(MainQueue, DrainWithABudgetLeavesTheRestForTheNextFrame) {
  auto& q = MainQueue::main();
  ManualClock* clock = Runtime::manualClock();
  ASSERT_NE(clock, nullptr);
  int runs = 0;
  for (int i = 0; i < 5; ++i) {
    q.post([&] {
      ++runs;
      clock->set(clock->now() + 0.004);  // each task takes 4 ms
    });
  }
  // Tasks end at 4, 8 and 12 ms. The third is the first to finish past 10 ms, so the drain stops
  // after three.
  EXPECT_EQ(q.drain(0.010), 3u);  // the third task ends past the 10 ms budget
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(q.drain(0), 1u);  // a spent budget still runs one task
  EXPECT_EQ(q.drain(1.0), 1u);
  EXPECT_EQ(runs, 5);
}

TEST(MainQueue, CancelledWorkNeverRuns) {
  auto& q = MainQueue::main();
  bool ran = false;
  auto id = q.postAfter(1, [&] { ran = true; });
  // cancel returns true only while the task is still pending; a second cancel of the same id
  // returns false.
  EXPECT_TRUE(q.cancel(id));
  EXPECT_FALSE(q.cancel(id));
  q.advance(5);
  EXPECT_FALSE(ran);
}

TEST(MainQueue, WorkPostedFromAnotherThreadRunsOnTheDrivingThread) {
  auto queue = MainQueue::mainPtr();
  std::thread::id ranOn;
  std::thread worker([queue, &ranOn] { queue->post([&ranOn] { ranOn = std::this_thread::get_id(); }); });
  // The worker only posts. The task runs when runUntil drives the queue, on the test thread.
  EXPECT_TRUE(queue->runUntil([&] { return ranOn != std::thread::id(); }, 5));
  worker.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(MainQueue, DelaysThatAreNotPositiveRunAtOnceInPostingOrder) {
  auto& q = MainQueue::main();
  std::string order;
  // NaN, -1, minus infinity and 0 are all treated as no delay, so the four tasks run in posting
  // order as "abcd".
  const double delays[] = {std::numeric_limits<double>::quiet_NaN(), -1, -std::numeric_limits<double>::infinity(), 0};
  for (std::size_t i = 0; i < std::size(delays); ++i) {
    q.postAfter(delays[i], [&order, i] { order += static_cast<char>('a' + i); });
  }
  q.runUntilIdle();
  EXPECT_EQ(order, "abcd");
  EXPECT_EQ(q.pendingCount(), 0u);
}

namespace {
// Generous bounds: each case would otherwise sit out its full 30-second deadline.
double secondsSpentIn(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

TEST(MainQueue, RunUntilRunsWorkItsConditionPostsWithoutWaiting) {
  auto& q = MainQueue::main();
  bool posted = false, ran = false;
  auto done = [&] {
    if (!posted) {
      posted = true;
      q.post([&] { ran = true; });
    }
    return ran;
  };
  bool result = false;
  // The condition posts work the first time it is checked. runUntil must run that work and recheck
  // at once, not wait out the 30-second limit.
  EXPECT_LT(secondsSpentIn([&] { result = q.runUntil(done, 30); }), 2.0);
  EXPECT_TRUE(result);
}

TEST(MainQueue, RunUntilWakesForDelayedWorkUnderTheSystemClock) {
  Runtime::resetForTests({.manualClock = false});
  auto& q = MainQueue::main();
  bool ran = false;
  q.postAfter(0.05, [&] { ran = true; });
  bool result = false;
  // Under the system clock, runUntil must wake when the 50 ms task falls due instead of sleeping
  // until the limit.
  EXPECT_LT(secondsSpentIn([&] { result = q.runUntil([&] { return ran; }, 30); }), 2.0);
  EXPECT_TRUE(result);
}

TEST(MainQueue, RunReturnsAfterStopUnderTheSystemClock) {
  Runtime::resetForTests({.manualClock = false});
  auto& q = MainQueue::main();
  int ran = 0;
  q.postAfter(0.01, [&] {
    ++ran;
    q.stop();
  });
  // run blocks until the task calls stop, so ran being 1 shows it returned right after that one
  // task.
  q.run();
  EXPECT_EQ(ran, 1);
}

TEST(Timer, OneShotFiresOnceAndRepeatingKeepsItsSchedule) {
  int once = 0, repeating = 0;
  auto t1 = Timer::scheduled(1, false, [&](Timer&) { ++once; });
  auto t2 = Timer::scheduled(1, true, [&](Timer&) { ++repeating; });
  // The one-shot fires at 1 and is then invalid. The repeating timer fires at 1, 2 and 3 within
  // 3.5 s.
  MainQueue::main().advance(3.5);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(t1->isValid());
  EXPECT_EQ(repeating, 3);
  t2->invalidate();
  MainQueue::main().advance(3);
  EXPECT_EQ(repeating, 3);
}

TEST(Timer, InvalidatingFromItsOwnBlockStopsIt) {
  int fires = 0;
  Timer::scheduled(1, true, [&](Timer& t) {
    // The timer invalidates itself from inside its own block on the second fire, so no more fires
    // are scheduled for the 10 seconds.
    if (++fires == 2) t.invalidate();
  });
  MainQueue::main().advance(10);
  EXPECT_EQ(fires, 2);
}

TEST(Timer, FireRunsAtOnceWithoutChangingTheSchedule) {
  int fires = 0;
  auto t = Timer::scheduled(10, true, [&](Timer&) { ++fires; });
  t->fire();
  EXPECT_EQ(fires, 1);
  // fire() does not move the next due time, so the regular fire at 10 still happens, making two.
  MainQueue::main().advance(10);
  EXPECT_EQ(fires, 2);
}

TEST(TimerSource, FiresFollowTheManualClockOnTheMainQueue) {
  int fires = 0;
  auto source = TimerSource::create(120, 120, [&] { ++fires; });
  source->resume();
  MainQueue::main().advance(119);
  EXPECT_EQ(fires, 0);
  // The clock goes from 119 to 360, reaching the fires at 120, 240 and 360.
  MainQueue::main().advance(241);
  EXPECT_EQ(fires, 3);
  source->cancel();
  MainQueue::main().advance(1000);
  EXPECT_EQ(fires, 3);
}

TEST(TimerSource, RealClockFiresAreHandedToTheMainQueue) {
  Runtime::resetForTests({.manualClock = false});
  std::atomic<int> fires{0};
  std::thread::id ranOn;
  auto source = TimerSource::create(0.01, 0.01, [&] {
    ranOn = std::this_thread::get_id();
    ++fires;
  });
  source->resume();
  EXPECT_TRUE(MainQueue::main().runUntil([&] { return fires >= 2; }, 5));
  source->cancel();
  // Under the real clock a source fires off the main thread, but its handler runs on the thread
  // driving the main queue.
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(NotificationCenter, DeliversByNameUntilRemoved) {
  auto& nc = NotificationCenter::defaultCenter();
  std::vector<std::string> seen;
  auto token = nc.addObserver("a", [&](const Notification& n) { seen.push_back(n.name + n.userInfo.dump()); });
  nc.post("a", Value{{"k", 1}});
  nc.post("b");
  nc.removeObserver(token);
  nc.post("a");
  // The user info dumps compactly. The post of "b" and the post of "a" after removal reach no
  // observer.
  EXPECT_EQ(seen, std::vector<std::string>{"a{\"k\":1}"});
}

TEST(NotificationCenter, AsyncPostArrivesAfterTheCallerReturns) {
  bool seen = false;
  ScopedObserver obs("late", [&](const Notification&) { seen = true; });
  NotificationCenter::defaultCenter().postAsync("late");
  // postAsync only queues the delivery; the observer runs when the main queue next runs.
  EXPECT_FALSE(seen);
  MainQueue::main().runUntilIdle();
  EXPECT_TRUE(seen);
}

TEST(NotificationCenter, ObserverRemovingAnotherDuringDeliveryIsSafe) {
  auto& nc = NotificationCenter::defaultCenter();
  int second = 0;
  NotificationCenter::Token t2 = 0;
  // t2 is captured by reference and assigned on the next line, so the first observer removes the
  // second at delivery time.
  nc.addObserver("x", [&](const Notification&) { nc.removeObserver(t2); });
  t2 = nc.addObserver("x", [&](const Notification&) { ++second; });
  nc.post("x");
  // An observer removed during a delivery is skipped for that same delivery.
  EXPECT_EQ(second, 0);
}

namespace {
struct Counter {
  int value = 0;
};
}  // namespace

TEST(Runtime, ResetDropsSingletonsAndGivesAFreshDataFolder) {
  Singleton<Counter>::instance().value = 5;
  const auto folder = Runtime::dataFolder();
  Runtime::resetForTests();
  // After the reset a fresh Counter is built, so the 5 written before is gone.
  EXPECT_EQ(Singleton<Counter>::instance().value, 0);
  EXPECT_NE(Runtime::dataFolder(), folder);
}

TEST(WorkerPool, SerialQueueRunsInOrder) {
  SerialQueue q("test");
  std::vector<int> out;
  // Each task captures its index by value; waitIdle blocks until all 50 have run, in posting
  // order.
  for (int i = 0; i < 50; ++i) q.async([&out, i] { out.push_back(i); });
  q.waitIdle();
  ASSERT_EQ(out.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(out[i], i);
}
