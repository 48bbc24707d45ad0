// Whole runs on a heap that fails: each allocation of a run in turn, for
// every choice; heaps too small by every byte around the needs of each
// part; and heaps fragmented into holes. Whatever fails, the run ends as
// designed (no memory for the solid: exit 1; a view without its matrices:
// left out, the rest drawn) and gives back every block it took.
//
// The expectations come from the matrix layout alone: a rows x cols matrix
// is one table block of 4 * rows bytes and rows blocks of 6 * cols bytes,
// so the solid and the work copy (12 x 4) take 13 blocks and 336 bytes, a
// projection transform (4 x 4) 5 blocks and 112 bytes, a reflection (3 x 3)
// 4 blocks and 66 bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "platform/console/console.h"
#include "platform/graph/graph.h"
#include "platform/heap/heap.h"
#include "tests/support/testing.h"

namespace {

// The drawing calls of a whole picture: three principal views of 18 lines,
// the pictorial view's 18, then the frame.
enum class Part { Solid, PrincipalViews, XY, ZY, XZ, Pictorial };

struct Lost {
  size_t first, count;  // the drawing calls that go missing
};

Lost Missing(Part p) {
  switch (p) {
    case Part::Solid: return {0, 0};
    case Part::PrincipalViews: return {0, 54};
    case Part::XY: return {0, 18};
    case Part::ZY: return {18, 18};
    case Part::XZ: return {36, 18};
    case Part::Pictorial: return {54, 18};
  }
  return {0, 0};
}

// The allocations of a run, in their order, and what each one feeds.
struct Allocation {
  int blocks;
  Part part;
};

const Allocation RunAllocations[] = {
    {13, Part::Solid},           // the solid
    {13, Part::PrincipalViews},  // the work copy
    {5, Part::XY},               // its projection
    {4, Part::XY},               // ReflectY
    {4, Part::XY},               // ReflectX
    {5, Part::ZY},  {4, Part::ZY},  // projection, ReflectY
    {5, Part::XZ},  {4, Part::XZ},  // projection, ReflectX
    {5, Part::Pictorial}, {4, Part::Pictorial},  // projection, ReflectY
};

Part PartOfBlock(uint32_t nth) {
  uint32_t end = 0;
  for (const Allocation& a : RunAllocations) {
    end += static_cast<uint32_t>(a.blocks);
    if (nth <= end) return a.part;
  }
  ADD_FAILURE() << "block " << nth << " is past the run's allocations";
  return Part::Solid;
}

struct Dialogue {
  const char* name;
  const char* keys;
};

const Dialogue Dialogues[] = {
    {"Isometric", "1\nk"},
    {"Cavalier", "2\nk"},
    {"Cabinet", "3\nk"},
    {"Central", "4\n10 20 30\nk"},
    {"CentralAfterARefusal", "4\n0 0 0\n0 0 -30\nk"},
};

int RunWith(const std::string& keys) {
  ConsoleUseScript(keys);
  return RunProgram();
}

std::vector<DrawCall> Without(const std::vector<DrawCall>& calls, Lost lost) {
  std::vector<DrawCall> rest = calls;
  rest.erase(rest.begin() + static_cast<ptrdiff_t>(lost.first),
             rest.begin() + static_cast<ptrdiff_t>(lost.first + lost.count));
  return rest;
}

class FailingHeap : public testing::TestWithParam<Dialogue> {
 protected:
  void SetUp() override {
    HeapReset(DefaultHeapSize);
    SelectMemoryDisplay(640, 480);
  }
  void TearDown() override {
    CloseGraph();
    SelectMemoryDisplay(0, 0);
  }
  // The run on a whole heap, for the picture that the failing runs lose parts of.
  std::vector<DrawCall> Whole(uint32_t& blocks) {
    HeapReset(DefaultHeapSize);
    EXPECT_EQ(0, RunWith(GetParam().keys));
    blocks = HeapAllocations();
    std::vector<DrawCall> calls = DrawLog();
    CloseGraph();
    return calls;
  }
  static void ExpectHeapWhole(int32_t size) {
    EXPECT_EQ(size, HeapFreeTotal());
    EXPECT_EQ(size, HeapLargestFree());
  }
};

TEST_P(FailingHeap, EachAllocationOfTheRunInTurn) {
  uint32_t blocks = 0;
  const std::vector<DrawCall> whole = Whole(blocks);
  ASSERT_EQ(66u, blocks);
  const size_t captions = GetParam().keys[0] == '4' ? 2 : 1;  // "CENTRAL (" and the centre
  ASSERT_EQ(54u + 18u + 14u + captions, whole.size());
  for (uint32_t nth = 1; nth <= blocks; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth) + " fails");
    HeapReset(DefaultHeapSize);
    HeapFailAt(nth);
    const int code = RunWith(GetParam().keys);
    const Part part = PartOfBlock(nth);
    if (part == Part::Solid) {
      EXPECT_EQ(1, code);
      EXPECT_NE(std::string::npos, ConsoleTranscript().find("Error: No Memery\n"));
      EXPECT_TRUE(DrawLog().empty());
    } else {
      EXPECT_EQ(0, code);
      EXPECT_EQ(Without(whole, Missing(part)), DrawLog());
    }
    ExpectHeapWhole(DefaultHeapSize);
    CloseGraph();
  }
}

TEST_P(FailingHeap, TooSmallByEveryByteAroundEachPartsNeed) {
  // One free block of n bytes. The solid needs 336; the pictorial view 112
  // and 66 more beside it (514 in all); the principal views the work copy
  // of 336 too, and a projection and a reflection beside it (850).
  uint32_t blocks = 0;
  const std::vector<DrawCall> whole = Whole(blocks);
  for (int32_t n = 300; n <= 900; ++n) {
    SCOPED_TRACE("a heap of " + std::to_string(n) + " bytes");
    HeapReset(n);
    const int code = RunWith(GetParam().keys);
    if (n < 336) {
      EXPECT_EQ(1, code);
      EXPECT_EQ("\x1b[H\x1b[2JError: No Memery\n", ConsoleTranscript());
    } else {
      EXPECT_EQ(0, code);
      std::vector<DrawCall> expected = whole;
      if (n < 850) expected = Without(expected, Missing(Part::PrincipalViews));
      if (n < 514) expected = Without(expected, {0, 18});  // the pictorial view, now first
      EXPECT_EQ(expected, DrawLog());
    }
    ExpectHeapWhole(n);
    CloseGraph();
  }
}

// A heap whose free space is only the given holes, each between two blocks
// that stay taken; returns the free total.
int32_t Fragment(const std::vector<uint16_t>& holes) {
  HeapReset(DefaultHeapSize);
  std::vector<std::pair<void*, uint16_t>> taken;
  for (uint16_t h : holes) {
    taken.emplace_back(HeapGet(h), h);
    EXPECT_NE(nullptr, HeapGet(1));
  }
  const int32_t rest = HeapLargestFree();
  if (rest > 0) {
    EXPECT_NE(nullptr, HeapGet(static_cast<uint16_t>(rest)));
  }
  for (const auto& [block, size] : taken) HeapRelease(block, size);
  return HeapFreeTotal();
}

std::vector<uint16_t> Holes(std::initializer_list<std::pair<int, uint16_t>> runs) {
  std::vector<uint16_t> holes;
  for (const auto& [count, size] : runs) holes.insert(holes.end(), static_cast<size_t>(count), size);
  return holes;
}

struct FragmentCase {
  const char* name;
  std::vector<uint16_t> holes;
  int exitCode;
  bool principal, pictorial;  // which views are drawn
};

void PrintTo(const FragmentCase& c, std::ostream* os) { *os << c.name; }

// Blocks are 48 bytes for a 12-row table, 24 for a row of 4, 16 and 12 for
// the 4- and 3-row tables, 18 for a row of 3.
const FragmentCase FragmentCases[] = {
    // Thousands of bytes free, but no hole for the solid's 48-byte table.
    {"NoHoleForATableOf12Rows", Holes({{60, 47}}), 1, false, false},
    {"NoHoleForARowOf4", Holes({{60, 23}}), 1, false, false},
    // One 48-byte hole: the solid's table takes it, its rows go one to a
    // 47-byte hole, and the work copy finds no place for its table.
    {"OneHoleForOneTableOf12Rows", Holes({{1, 48}, {60, 47}}), 0, false, true},
    // More 48-byte holes than the run ever holds blocks at once (35).
    {"EveryBlockFitsEveryHole", Holes({{80, 48}}), 0, true, true},
};

class FragmentedHeap : public testing::TestWithParam<FragmentCase> {
 protected:
  void SetUp() override { SelectMemoryDisplay(640, 480); }
  void TearDown() override {
    CloseGraph();
    SelectMemoryDisplay(0, 0);
  }
};

TEST_P(FragmentedHeap, EndsAsItsHolesAllowAndLeavesThemAsTheyWere) {
  const FragmentCase& c = GetParam();
  HeapReset(DefaultHeapSize);
  ASSERT_EQ(0, RunWith("4\n10 20 30\nk"));
  const std::vector<DrawCall> whole = DrawLog();
  CloseGraph();

  const int32_t free = Fragment(c.holes);
  const int32_t largest = HeapLargestFree();
  ASSERT_GE(free, 2 * 336);
  EXPECT_EQ(c.exitCode, RunWith("4\n10 20 30\nk"));
  if (c.exitCode == 1) {
    EXPECT_NE(std::string::npos, ConsoleTranscript().find("Error: No Memery\n"));
    EXPECT_TRUE(DrawLog().empty());
  } else {
    std::vector<DrawCall> expected = whole;
    if (!c.principal) expected = Without(expected, Missing(Part::PrincipalViews));
    if (!c.pictorial) expected = Without(expected, {c.principal ? 54u : 0u, 18});
    EXPECT_EQ(expected, DrawLog());
  }
  EXPECT_EQ(free, HeapFreeTotal());
  EXPECT_EQ(largest, HeapLargestFree());
}

INSTANTIATE_TEST_SUITE_P(Holes, FragmentedHeap, testing::ValuesIn(FragmentCases),
                         [](const testing::TestParamInfo<FragmentCase>& info) { return std::string(info.param.name); });

TEST(FragmentedAndFailingHeap, EachAllocationInTurnLeavesTheHolesAsTheyWere) {
  // On the heap with one 48-byte hole the run takes 22 blocks: the solid's
  // 13, then (the work copy refused by the size checks, before any block is
  // asked for) the pictorial view's projection and reflection.
  SelectMemoryDisplay(640, 480);
  const std::vector<uint16_t> holes = Holes({{1, 48}, {60, 47}});
  Fragment(holes);
  ASSERT_EQ(0, RunWith("1\nk"));
  const std::vector<DrawCall> whole = DrawLog();
  const uint32_t blocks = HeapAllocations() - static_cast<uint32_t>(2 * holes.size() + 1);
  ASSERT_EQ(22u, blocks);
  CloseGraph();
  for (uint32_t nth = 1; nth <= blocks; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth) + " fails");
    const int32_t free = Fragment(holes);
    const int32_t largest = HeapLargestFree();
    HeapFailAt(nth);
    const int code = RunWith("1\nk");
    if (nth <= 13) {
      EXPECT_EQ(1, code);
    } else {
      EXPECT_EQ(0, code);
      EXPECT_EQ(Without(whole, {0, 18}), DrawLog());
    }
    EXPECT_EQ(free, HeapFreeTotal());
    EXPECT_EQ(largest, HeapLargestFree());
    CloseGraph();
  }
  SelectMemoryDisplay(0, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryChoice, FailingHeap, testing::ValuesIn(Dialogues),
                         [](const testing::TestParamInfo<Dialogue>& info) { return std::string(info.param.name); });

}  // namespace
