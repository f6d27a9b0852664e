// The trigger and contact book against a plain model of what it must report: over many passes of
// pairs that come and go (each pass reported in a shuffled order, some pairs twice), every
// leave, enter and contact start comes exactly once, in pair order, leaves before enters; pairs
// of a registration that died vanish without a leave, and a new registration in a reused slot
// enters afresh. Pairs with an even slot on their b side are kept outside the book, as the world
// keeps its sphere-trigger pairs, and told only when they change: their notices must fall into the
// same order.

#include "engine/physics/ContactBook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

using kl::ContactBook;
using Change = ContactBook::Change;
using Key = std::pair<std::uint32_t, std::uint32_t>;

TEST(ContactBook, ReportsEveryChangeOnceInPairOrderOverManyPasses) {
  // Slots 0..39; serial of a slot changes when it is "re-registered".
  constexpr int kSlots = 40;
  std::vector<std::uint32_t> serial(kSlots);
  std::uint32_t next = 1;
  for (auto& s : serial) s = next++;
  std::mt19937 rng(3);
  ContactBook book;
  std::set<Key> before, contactsBefore;
  std::map<Key, ContactBook::Pair> outside;  // the pairs kept outside that overlap
  for (int pass = 0; pass < 400; ++pass) {
    // Now and then a registration dies and its slot is taken by a new one.
    std::set<std::uint32_t> dead;
    if (pass % 7 == 3) {
      const int slot = static_cast<int>(rng() % kSlots);
      dead.insert(serial[static_cast<std::size_t>(slot)]);
      serial[static_cast<std::size_t>(slot)] = next++;
    }
    std::set<Key> now, contactsNow;
    std::vector<ContactBook::Pair> reported, contacts;
    // Slots 0..4 are "triggers" (side a), the rest are found by them; 30% of the pairs overlap.
    for (int t = 0; t < 5; ++t)
      for (int s = 5; s < kSlots; ++s) {
        if (rng() % 10 >= 3) continue;
        const ContactBook::Pair p{serial[std::size_t(t)], serial[std::size_t(s)], t, s};
        now.insert({p.a, p.b});
        reported.push_back(p);
        if (rng() % 4 == 0) reported.push_back(p);  // found twice in one pass
      }
    for (int s = 5; s + 1 < kSlots; s += 2)
      if (rng() % 5 == 0) {
        const ContactBook::Pair p{serial[std::size_t(s)], serial[std::size_t(s + 1)], s, s + 1};
        contactsNow.insert({p.a, p.b});
        contacts.push_back(p);
      }
    std::shuffle(reported.begin(), reported.end(), rng);
    std::map<Key, ContactBook::Pair> outsideNow;
    for (const auto& p : reported)
      if (p.slotB % 2 == 0)
        outsideNow[{p.a, p.b}] = p;
      else
        book.addTrigger(p);
    for (const auto& [k, p] : outside)
      if (!outsideNow.count(k)) book.triggerChanged(p, false);
    for (const auto& [k, p] : outsideNow)
      if (!outside.count(k)) book.triggerChanged(p, true);
    outside = outsideNow;
    for (const auto& p : contacts) book.addContact(p);
    std::vector<ContactBook::Event> events;
    book.endPass([&](std::uint32_t s, std::int32_t slot) { return serial[static_cast<std::size_t>(slot)] == s; },
                 events);

    std::vector<std::pair<Change, Key>> expected;
    for (const Key& k : before)
      if (!now.count(k) && !dead.count(k.first) && !dead.count(k.second)) expected.push_back({Change::Left, k});
    for (const Key& k : now)
      if (!before.count(k)) expected.push_back({Change::Entered, k});
    for (const Key& k : contactsNow)
      if (!contactsBefore.count(k)) expected.push_back({Change::Touched, k});
    std::vector<std::pair<Change, Key>> got;
    for (const auto& e : events) got.push_back({e.change, {e.pair.a, e.pair.b}});
    ASSERT_EQ(got, expected) << "pass " << pass;
    ASSERT_EQ(book.triggerOverlaps() + outside.size(), now.size());
    before = now;
    contactsBefore = contactsNow;
  }
  book.clear();
  std::vector<ContactBook::Event> events;
  book.addTrigger({serial[0], serial[5], 0, 5});
  book.endPass([](std::uint32_t, std::int32_t) { return true; }, events);
  ASSERT_EQ(events.size(), 1u);  // after clear() everything is new
  EXPECT_EQ(events[0].change, Change::Entered);
}

}  // namespace

// The sort of a pass's changes against std::stable_sort, over the shapes a step gives it: a few
// (by insertion), thousands of serials in a narrow band (a digit or two of counting), serials
// that span the whole range on either side or both (every digit), a side that never differs
// (its bits drop out of the key), the same pair more than once (kept in the order given), and
// all of one pair.
TEST(ContactBook, SortPairsGivesPairOrderForEverySpanOfSerials) {
  struct Case {
    const char* name;
    std::size_t count;
    std::uint32_t aLow, aSpan, bLow, bSpan;  // serials drawn from [low, low + span]
  };
  const Case cases[] = {
      {"empty", 0, 1, 10, 1, 10},
      {"few", 63, 1, 10, 1, 1000},
      {"just enough to count", 64, 1, 10, 1, 1000},
      {"crowd", 3000, 20000, 400, 1, 12000},
      {"wide a", 2000, 0, 0xFFFFFFFFu, 5, 300},
      {"wide b", 2000, 7, 50, 0, 0xFFFFFFFFu},
      {"wide both", 2000, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu},
      {"one trigger", 500, 42, 0, 100, 5000},
      {"repeats", 1000, 1, 3, 1, 3},
      {"one pair", 200, 9, 0, 11, 0},
  };
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ContactBook::Pair> pairs(c.count), scratch;
    const auto draw = [&](std::uint32_t low, std::uint32_t span) {
      return low + static_cast<std::uint32_t>(std::uniform_int_distribution<std::uint64_t>(0, span)(rng));
    };
    for (std::size_t i = 0; i < c.count; ++i)  // the slots tell repeats of a pair apart
      pairs[i] = {draw(c.aLow, c.aSpan), draw(c.bLow, c.bSpan), static_cast<std::int32_t>(i),
                  static_cast<std::int32_t>(c.count - i)};
    std::vector<ContactBook::Pair> expected = pairs;
    std::stable_sort(expected.begin(), expected.end());
    ContactBook::sortPairs(pairs, scratch);
    ASSERT_EQ(pairs.size(), expected.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      ASSERT_TRUE(pairs[i].sameAs(expected[i])) << "at " << i;
      ASSERT_EQ(pairs[i].slotA, expected[i].slotA) << "at " << i;
      ASSERT_EQ(pairs[i].slotB, expected[i].slotB) << "at " << i;
    }
  }
}
