// The command line read into its settings: what each good line asks for,
// and what is wrong with each careless one.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "draw/draw.h"

namespace {

// Calls ParseCommandLine as main would, with a program name in front. `args` is a copy:
// getopt_long takes an array of writable char pointers, and the strings must live until the
// reading is over.
bool Parse(std::vector<std::string> args, CommandLine& line, std::string& error) {
  args.insert(args.begin(), "projections");
  std::vector<char*> argv;
  // The pointers are taken after the insert, which moves the strings. A short string may hold its
  // characters inside the object, so a pointer taken earlier could be left behind.
  for (std::string& a : args) argv.push_back(a.data());
  // argv ends with a null pointer, as main's does. It is not counted: argc is args.size(), the
  // program name included.
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(args.size()), argv.data(), line, error);
}

// One accepted line and the settings expected from it, in the order in which the rows give them.
struct Good {
  std::vector<std::string> args;
  uint8_t view;
  std::string output, format;
  int width, height;
  bool invert;
  std::string display;
};

TEST(CommandLine, GoodLinesGiveTheirSettings) {
  // A view of 0 means that the menu would ask. /dev/stderr passes without a view, since the rule
  // about standard output looks for descriptor 1. "--" ends the options and leaves no operand.
  // Where an option is repeated, the later value is the one expected.
  const Good cases[] = {
      {{}, 0, "", "", 640, 480, false, ""},
      {{"--view", "isometric"}, 1, "", "", 640, 480, false, ""},
      {{"--view=cavalier"}, 2, "", "", 640, 480, false, ""},
      {{"--view", "3"}, 3, "", "", 640, 480, false, ""},
      {{"--view", "central"}, 4, "", "", 640, 480, false, ""},
      {{"--view", "dimetric"}, DimetricKind, "", "", 640, 480, false, ""},
      {{"--view=5"}, DimetricKind, "", "", 640, 480, false, ""},  // its name on the command line only
      {{"--vie", "2"}, 2, "", "", 640, 480, false, ""},  // an unambiguous prefix
      {{"--view", "1", "--view", "2"}, 2, "", "", 640, 480, false, ""},  // the last one counts
      {{"-o", "notes.png"}, 0, "notes.png", "png", 640, 480, false, ""},
      {{"--output=a/b.SVG"}, 0, "a/b.SVG", "svg", 640, 480, false, ""},
      {{"-opicture.Pdf"}, 0, "picture.Pdf", "pdf", 640, 480, false, ""},
      {{"-o", "x.png", "--format", "PDF"}, 0, "x.png", "pdf", 640, 480, false, ""},
      {{"--view", "1", "-o", "-", "--format", "svg"}, 1, "-", "svg", 640, 480, false, ""},
      {{"--centre", "1,2,3", "-o", "-", "--format", "png"}, 4, "-", "png", 640, 480, false, ""},
      {{"--view", "central", "-o", "c.png"}, 4, "c.png", "png", 640, 480, false, ""},  // the question on the terminal
      {{"-o", "/dev/stderr", "--format", "svg"}, 0, "/dev/stderr", "svg", 640, 480, false, ""},
      {{"--size", "161x161"}, 0, "", "", 161, 161, false, ""},
      {{"--size=8192X8192"}, 0, "", "", 8192, 8192, false, ""},
      {{"--size", "1000x200", "--size", "800x600"}, 0, "", "", 800, 600, false, ""},
      {{"--invert"}, 0, "", "", 640, 480, true, ""},
      {{"--display", "terminal"}, 0, "", "", 640, 480, false, "terminal"},
      {{"--display=window", "--view", "4"}, 4, "", "", 640, 480, false, "window"},
      {{"--", }, 0, "", "", 640, 480, false, ""},
  };
  for (const Good& c : cases) {
    std::string joined;
    // The arguments joined by blanks label a failure, as the rows have no names.
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    CommandLine line;
    std::string error;
    // A refused line ends the whole test here and prints the refusal, because the settings of such
    // a line mean nothing.
    ASSERT_TRUE(Parse(c.args, line, error)) << error;
    EXPECT_EQ(c.view, line.view);
    EXPECT_EQ(c.output, line.output);
    // The format is in lower case while the output keeps its spelling: a/b.SVG gives "svg". With
    // x.png and --format PDF the option wins over the extension.
    EXPECT_EQ(c.format, line.format);
    // The 640 and 480 of rows without --size are the default screen size written out, so a new
    // default has to be entered in them too.
    EXPECT_EQ(c.width, line.width);
    EXPECT_EQ(c.height, line.height);
    EXPECT_EQ(c.invert, line.invert);
    EXPECT_EQ(c.display, line.display);
    EXPECT_FALSE(line.help || line.version);
  }
}

TEST(CommandLine, CentresAreThreeNumbersOfTheDialoguesGrammar) {
  // Blanks around a number are dropped; a sign, an exponent and a missing digit on one side of the
  // point, or on both, are accepted. The long row has 252 zeros and "150", exactly 255 characters;
  // one zero more is refused in CarelessLinesSayWhatIsWrong.
  const struct {
    std::vector<std::string> args;
    double x, y, z;
  } cases[] = {
      {{"--centre", "150,150,120"}, 150, 150, 120},
      {{"--center", "1, 2 ,3"}, 1, 2, 3},
      {{"--centre=-10,.5,1E3"}, -10, 0.5, 1000},
      {{"--centre", "1,2,3", "--centre", "0,0,-30"}, 0, 0, -30},  // the last one counts
      {{"--view", "central", "--centre", "+7.,-.,4e-1"}, 7, -0.0, 0.4},
      // As long as the dialogue reads a number: 255 characters.
      {{"--centre", std::string(252, '0') + "150, 1,2"}, 150, 1, 2},
  };
  for (const auto& c : cases) {
    // The centre is the last argument in each row. Forty characters tell the rows apart without
    // printing the long one whole.
    SCOPED_TRACE(c.args.back().substr(0, 40));
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse(c.args, line, error)) << error;
    // One row names the central view itself; in the others --centre alone has to set it.
    EXPECT_EQ(4, line.view);
    ASSERT_TRUE(line.haveCentre);
    // Compared exactly, with no tolerance. -0.0 equals 0.0 here, so this cannot show whether the
    // minus of "-." was kept.
    EXPECT_EQ(c.x, line.centre.X);
    EXPECT_EQ(c.y, line.centre.Y);
    EXPECT_EQ(c.z, line.centre.Z);
  }
  // -. reads as a negative zero, as it does in the dialogue.
  CommandLine line;
  std::string error;
  ASSERT_TRUE(Parse({"--centre", "1,-.,2"}, line, error));
  // signbit looks at the sign itself, which an equality test on zeros would miss.
  EXPECT_TRUE(std::signbit(line.centre.Y));
}

TEST(CommandLine, ExploringTheCentreMayStandBesideAnyView) {
  // A named view stays as it is when exploring, 1 and 2 here, and the centre without a named view
  // makes it 4. The second row has --explore at the end: it passes because the options are weighed
  // against each other after the last one is read.
  const struct {
    std::vector<std::string> args;
    uint8_t view;
  } cases[] = {
      {{"--explore", "--view", "isometric", "--centre", "1,2,3"}, 1},
      {{"--centre", "1,2,3", "--view", "2", "--explore"}, 2},
      {{"--explore", "--centre", "1,2,3"}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse(c.args, line, error)) << error;
    EXPECT_TRUE(line.explore);
    EXPECT_EQ(c.view, line.view);
    EXPECT_TRUE(line.haveCentre);
    // One coordinate shows that the centre's value was kept, also beside a view that does not use
    // it.
    EXPECT_EQ(2.0, line.centre.Y);
  }
}

TEST(CommandLine, AnObliqueIsAnAngleAndARatio) {
  // The angle may come near 180 but not reach it, hence 179.999, while the ratio may be 4 itself.
  // 1e-300 passes for both, as there is no smallest size but zero. Blanks around either number are
  // dropped, as in " 15 , .25 ".
  const struct {
    std::vector<std::string> args;
    double angle, ratio;
  } cases[] = {
      {{"--oblique", "30,0.5"}, 30, 0.5},
      {{"--oblique=-60, 2"}, -60, 2},
      {{"--obl", "45,1"}, 45, 1},  // a prefix; the cavalier view, once the program runs
      {{"--oblique", "179.999,4"}, 179.999, 4},
      {{"--oblique", "-179.999,4E0"}, -179.999, 4},
      {{"--oblique", "1e-300,1e-300"}, 1e-300, 1e-300},
      {{"--oblique", "90,1", "--oblique", " 15 , .25 "}, 15, 0.25},  // the last one counts
      {{"--explore", "--oblique", "30,1", "--centre", "1,2,3"}, 30, 1},  // the centre for key 4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse(c.args, line, error)) << error;
    // The row for 45,1 expects ObliqueKind like the others: the parser does not turn it into view
    // 2, even though the help calls it the cavalier view.
    EXPECT_EQ(ObliqueKind, line.view);
    EXPECT_TRUE(line.haveOblique);
    EXPECT_EQ(c.angle, line.oblique.Angle);
    EXPECT_EQ(c.ratio, line.oblique.Ratio);
  }
}

TEST(CommandLine, TheConstructionGoesWithTheCentralViewOrTheMenu) {
  // --construction chooses no view. Alone or with --explore it leaves 0, and it is --centre or
  // --view that brings 4. "--cons" is long enough to be told from --centre, which "--c" is not.
  const struct {
    std::vector<std::string> args;
    uint8_t view;
  } cases[] = {
      {{"--construction"}, 0},  // drawn when the answer is 4
      {{"--construction", "--centre", "1,2,3"}, 4},
      {{"--view", "central", "--construction"}, 4},
      {{"--explore", "--construction"}, 0},
      {{"--cons", "--view", "4", "--explore"}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse(c.args, line, error)) << error;
    EXPECT_TRUE(line.construction);
    EXPECT_EQ(c.view, line.view);
  }
  // The other way round: naming the central view does not switch the construction on.
  CommandLine line;
  std::string error;
  ASSERT_TRUE(Parse({"--view", "4"}, line, error));
  EXPECT_FALSE(line.construction);
}

TEST(CommandLine, ObliquesAndConstructionsThatCannotBeDrawn) {
  // The three reasons that TakeOption can give, in the order in which it tests them, so a value
  // wrong in two ways gets the earlier one.
  const std::string form = "two numbers ANGLE,RATIO are needed";
  const std::string angle = "the angle is between -180 and 180, not 0";
  const std::string ratio = "the ratio is above 0 and at most 4";
  // -0 is refused as 0 is, because the two compare equal. "45,." has the right form and fails on
  // its ratio, whereas "45," has an empty second part and fails on its form. In the row of 254
  // fives the ratio is 4.55..., above 4, and the length plays no part. Rows with --view, --centre
  // or --construction beside a good oblique get as far as CheckTogether.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--oblique", "0,1"}, "invalid oblique '0,1': " + angle},
      {{"--oblique", "-0,1"}, "invalid oblique '-0,1': " + angle},
      {{"--oblique", "180,1"}, "invalid oblique '180,1': " + angle},
      {{"--oblique", "-180,1"}, "invalid oblique '-180,1': " + angle},
      {{"--oblique", "200,1"}, "invalid oblique '200,1': " + angle},
      {{"--oblique", "45,0"}, "invalid oblique '45,0': " + ratio},
      {{"--oblique", "45,-1"}, "invalid oblique '45,-1': " + ratio},
      {{"--oblique", "45,5"}, "invalid oblique '45,5': " + ratio},
      {{"--oblique", "45,4.01"}, "invalid oblique '45,4.01': " + ratio},
      {{"--oblique", "45,."}, "invalid oblique '45,.': " + ratio},  // a lone point is 0
      {{"--oblique", "abc"}, "invalid oblique 'abc': " + form},
      {{"--oblique", "45"}, "invalid oblique '45': " + form},
      {{"--oblique", "45,"}, "invalid oblique '45,': " + form},
      {{"--oblique", ",1"}, "invalid oblique ',1': " + form},
      {{"--oblique", "45,1,2"}, "invalid oblique '45,1,2': " + form},
      {{"--oblique", "45;1"}, "invalid oblique '45;1': " + form},
      {{"--oblique", "1e999,1"}, "invalid oblique '1e999,1': " + form},
      // Not the dialogue's numbers: no limit of 255 characters.
      {{"--oblique", "30, 4." + std::string(254, '5')},
       "invalid oblique '30, 4." + std::string(254, '5') + "': " + ratio},
      {{"--oblique"}, "option '--oblique' needs a value"},
      {{"--oblique", "30,1", "--view", "2"}, "--oblique and --view cannot go together: both name the view"},
      {{"--explore", "--view", "central", "--oblique", "30,1"},
       "--oblique and --view cannot go together: both name the view"},
      {{"--oblique", "30,1", "--centre", "1,2,3"}, "--centre goes with the central view only, not --oblique"},
      {{"--view", "dimetric", "--centre", "1,2,3"}, "--centre goes with the central view only, not --view dimetric"},
      {{"--construction", "--view", "isometric"}, "--construction goes with the central view, not --view isometric"},
      {{"--view", "5", "--construction"}, "--construction goes with the central view, not --view dimetric"},
      {{"--construction", "--oblique", "30,1"}, "--construction goes with the central view, not --oblique"},
      {{"--explore", "--view", "2", "--centre", "1,2,3", "--construction"},
       "--construction goes with the central view, not --view cavalier"},
      {{"--construction=yes"}, "option '--construction' takes no value"},
  };
  // In the row with --explore, --view 2, --centre and --construction, exploring excuses the centre
  // beside the cavalier view but not the construction, so the refusal names the construction.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    CommandLine line;
    std::string error;
    // EXPECT rather than ASSERT lets the remaining rows run after a failure. The line is not
    // looked at, since it means nothing once the reading has failed.
    EXPECT_FALSE(Parse(c.args, line, error));
    // The whole message is compared, so a change of wording in command_line.cpp needs the same
    // change in these rows.
    EXPECT_EQ(c.error, error);
  }
}

TEST(CommandLine, FilesForPaperZoomScaleAndLoseTheirGround) {
  // {} is the scale {0, 0}, none given. At a scale the side is twice the sum of the drawn units
  // and 60, plus 1, then raised to a multiple of 4. For 1:3 that is 80 x 4 / 3 = 106.67, rounded
  // to 107; 2 x (107 + 60) + 1 = 335; so 336 units, or 84 mm.
  const struct {
    std::vector<std::string> args;
    int zoom;
    PaperScale scale;
    bool transparent;
    int width, height;
  } cases[] = {
      {{"-o", "a.png", "--zoom", "2"}, 2, {}, false, 640, 480},
      {{"-o", "a.svg", "--zoom=8", "--size", "1024x1024"}, 8, {}, false, 1024, 1024},
      {{"-o", "a.pdf", "--zoom", "1"}, 1, {}, false, 640, 480},
      {{"-o", "a.png", "--transparent", "--invert"}, 1, {}, true, 640, 480},
      // 80 units across at 4 units a millimetre: 320 units, so W div 2 is at
      // least 320 + 60, W 760, a side of 761 units, 764 in whole millimetres
      // (191 mm); z spans 60, less than x and y.
      {{"-o", "a.svg", "--scale", "1:1"}, 1, {1, 1}, false, 764, 764},
      // 1:2: 160 units, a side of 441, 444 units (111 mm).
      {{"-o", "a.pdf", "--scale", "1:2", "--transparent"}, 1, {1, 2}, true, 444, 444},
      // 12:1: 3840 units, a side of 7801, 7804 units (1951 mm).
      {{"--scale=12:1", "-o", "a.svg"}, 1, {12, 1}, false, 7804, 7804},
      // 1:1000: 0.32 units round to 0, a side of 121; at least 161, so 164
      // (41 mm).
      {{"-o", "a.svg", "--scale", "1:1000"}, 1, {1, 1000}, false, 164, 164},
      {{"-o", "a.svg", "--scale", "2:1", "--scale", "1:3"}, 1, {1, 3}, false, 336, 336},  // 107 units: 335
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse(c.args, line, error)) << error;
    // The zoom is kept apart from the size: with --zoom 2 the width and height stay 640 and 480.
    // At zoom 8 a side of 1024 becomes 8192, which is just allowed.
    EXPECT_EQ(c.zoom, line.zoom);
    EXPECT_EQ(c.scale, line.scale);
    EXPECT_EQ(c.transparent, line.transparent);
    // With --scale the size comes from FitScaledPicture. It runs during the reading here, because
    // no row names a solid and the built-in block is meant.
    EXPECT_EQ(c.width, line.width);
    EXPECT_EQ(c.height, line.height);
  }
}

TEST(CommandLine, HiddenEdgesShowDashedOrHide) {
  // The row without arguments fixes the default. "--hid" is long enough to be told from --help.
  // The last row shows that exploring and a centre leave the mode alone.
  const struct {
    std::vector<std::string> args;
    HiddenMode hidden;
  } cases[] = {
      {{}, HiddenMode::Show},
      {{"--hidden", "show"}, HiddenMode::Show},
      {{"--hidden", "dashed"}, HiddenMode::Dashed},
      {{"--hidden=hide"}, HiddenMode::Hide},
      {{"--hid", "dashed", "--hidden", "hide"}, HiddenMode::Hide},  // the last one counts
      {{"--explore", "--hidden", "dashed", "--centre", "1,2,3"}, HiddenMode::Dashed},
  };
  for (const auto& c : cases) {
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse(c.args, line, error)) << error;
    // The number of arguments labels a failure; the first row has no argument that could be
    // printed.
    EXPECT_EQ(c.hidden, line.hidden) << c.args.size();
  }
}

TEST(CommandLine, HelpAndVersionEndTheReadingWhereTheyStand) {
  // -h succeeds although an option that does not exist follows it, since the reading returns at
  // -h. "--he" is the shortest prefix that means --help, because "--h" could also be --hidden.
  const struct {
    std::vector<std::string> args;
    bool help, version;
  } cases[] = {
      {{"--help"}, true, false},
      {{"-h", "--no-such-option"}, true, false},
      {{"--view", "2", "-V"}, false, true},
      {{"--version", "--help"}, false, true},
      {{"--he"}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse(c.args, line, error)) << error;
    // Both flags are compared in each row, so --version --help would fail if the reading went on
    // and set help as well.
    EXPECT_EQ(c.help, line.help);
    EXPECT_EQ(c.version, line.version);
  }
}

TEST(CommandLine, CarelessLinesSayWhatIsWrong) {
  // The rows cover refusals by getopt_long, by TakeOption and by the checks of the options
  // together. 0,0,0 and 0,0,-60 have the right form and are refused by CentreRefusal, as no solid
  // is named and the block is meant. Names in an ambiguous message follow the order of
  // LongOptions, and those of the displays follow the driver table, so reordering either changes
  // these texts.
  const struct {
    // One element is one argument, so "1 2 3" reaches the program whole, as if it had been quoted
    // in a shell.
    std::vector<std::string> args;
    // Written as the user would see it: a control character becomes an octal escape, so ESC is
    // \033, BEL \007 and a newline \012, and a backslash is doubled. Bytes above ASCII are escaped
    // too, 0xff as \377.
    std::string error;
  } cases[] = {
      {{"--frobnicate"}, "unrecognized option '--frobnicate'"},
      {{"-x"}, "unrecognized option '-x'"},
      {{"--v"}, "option '--v' is ambiguous (--view, --version)"},
      {{"--o", "a.png"}, "option '--o' is ambiguous (--oblique, --output)"},
      {{"--c", "1,2,3"}, "option '--c' is ambiguous (--construction, --centre)"},
      {{"--invert=yes"}, "option '--invert' takes no value"},
      {{"--help=me"}, "option '--help' takes no value"},
      {{"--view"}, "option '--view' needs a value"},
      {{"-o"}, "option '-o' needs a value"},
      {{"picture.png"}, "unexpected operand 'picture.png'"},
      {{"--view", "1", "extra"}, "unexpected operand 'extra'"},
      {{"--view", "6"}, "invalid view '6': isometric, cavalier, cabinet, central, dimetric"},
      {{"--view", "Isometric"}, "invalid view 'Isometric': isometric, cavalier, cabinet, central, dimetric"},
      {{"--view", "0"}, "invalid view '0': isometric, cavalier, cabinet, central, dimetric"},
      {{"--view", "oblique"}, "invalid view 'oblique': isometric, cavalier, cabinet, central, dimetric"},
      {{"--centre", "1,2"}, "invalid centre '1,2': three numbers X,Y,Z are needed"},
      {{"--centre", "1,2,3,4"}, "invalid centre '1,2,3,4': three numbers X,Y,Z are needed"},
      {{"--centre", "1 2 3"}, "invalid centre '1 2 3': three numbers X,Y,Z are needed"},
      {{"--centre", "1,x,3"}, "invalid centre '1,x,3': three numbers X,Y,Z are needed"},
      {{"--centre", "1,,3"}, "invalid centre '1,,3': three numbers X,Y,Z are needed"},
      {{"--centre", "$1,2,3"}, "invalid centre '$1,2,3': three numbers X,Y,Z are needed"},
      {{"--centre", "0,0,0"}, "invalid centre '0,0,0': Z must not be 0: the projection would divide by it."},
      {{"--centre", "0,0,-60"},
       "invalid centre '0,0,-60': From this centre a corner of the solid would be projected to infinity."},
      {{"--size", "160x480"}, "invalid size '160x480': from 161x161 to 8192x8192"},
      {{"--size", "640x8193"}, "invalid size '640x8193': from 161x161 to 8192x8192"},
      {{"--size", "640"}, "invalid size '640': WxH, such as 640x480"},
      {{"--size", "-640x480"}, "invalid size '-640x480': WxH, such as 640x480"},
      {{"--size", "640x480x2"}, "invalid size '640x480x2': WxH, such as 640x480"},
      {{"--format", "gif", "-o", "a.gif"}, "invalid format 'gif': png, svg or pdf"},
      {{"-o", "notes.txt"}, "cannot tell the format of 'notes.txt' from its name: use .png, .svg or .pdf, or --format"},
      {{"-o", "png"}, "cannot tell the format of 'png' from its name: use .png, .svg or .pdf, or --format"},
      {{"-o", ".png"}, "cannot tell the format of '.png' from its name: use .png, .svg or .pdf, or --format"},
      {{"-o", ""}, "option '--output' needs a file name"},
      {{"--format", "png"}, "--format goes with --output only"},
      {{"--display", "printer"}, "invalid display 'printer': window, x11, sdl or terminal"},
      {{"--view", "1", "--centre", "1,2,3"}, "--centre goes with the central view only, not --view isometric"},
      {{"--centre", "1,2,3", "--view", "cabinet"}, "--centre goes with the central view only, not --view cabinet"},
      {{"-o", "a.png", "--display", "window"},
       "--output and --display cannot go together: a picture written to a file is not shown"},
      {{"-o", "-", "--format", "png"}, "-o - needs --view: without it the dialogue writes to standard output too"},
      {{"--view", "2", "-o", "-"}, "-o - needs --format: png, svg or pdf"},
      // The centre question would go to standard output, into the picture.
      {{"--view", "central", "-o", "-", "--format", "png"},
       "-o - needs --centre with the central view: without it the centre question writes to standard output too"},
      {{"--view", "4", "-o", "/dev/stdout", "--format", "svg"},
       "-o /dev/stdout needs --centre with the central view: without it the centre question writes to standard "
       "output too"},
      {{"-o", "/dev/fd/1", "--format", "svg"},
       "-o /dev/fd/1 needs --view: without it the dialogue writes to standard output too"},
      {{"--view", "2", "-o", "/dev/stdout"},
       "cannot tell the format of '/dev/stdout' from its name: use .png, .svg or .pdf, or --format"},
      {{"--explore", "-o", "a.png"},
       "--explore and --output cannot go together: a picture written to a file takes no keys"},
      {{"--explore=1"}, "option '--explore' takes no value"},
      {{"-o", "a.png", "--zoom", "0"}, "invalid zoom '0': a whole number from 1 to 8"},
      {{"-o", "a.png", "--zoom", "9"}, "invalid zoom '9': a whole number from 1 to 8"},
      {{"-o", "a.png", "--zoom", "x"}, "invalid zoom 'x': a whole number from 1 to 8"},
      {{"-o", "a.png", "--zoom", "-2"}, "invalid zoom '-2': a whole number from 1 to 8"},
      {{"-o", "a.png", "--zoom", "02"}, "invalid zoom '02': a whole number from 1 to 8"},
      {{"-o", "a.png", "--zoom", "3", "--size", "3000x480"},
       "--zoom 3 makes the 3000x480 picture 9000x1440, past 8192x8192"},
      {{"-o", "a.svg", "--zoom", "8", "--size", "1025x1024"},
       "--zoom 8 makes the 1025x1024 picture 8200x8192, past 8192x8192"},
      {{"-o", "a.svg", "--zoom", "2", "--scale", "1:1"},
       "--zoom and --scale cannot go together: a picture at a scale has its size on paper"},
      {{"--zoom", "2"}, "--zoom goes with --output only"},
      {{"--zoom", "2", "--display", "terminal"}, "--zoom goes with --output only"},
      {{"-o", "a.svg", "--scale", "1:0"}, "invalid scale '1:0': 1:N or N:1, N a whole number from 1 to 1000"},
      {{"-o", "a.svg", "--scale", "0:1"}, "invalid scale '0:1': 1:N or N:1, N a whole number from 1 to 1000"},
      {{"-o", "a.svg", "--scale", "1:x"}, "invalid scale '1:x': 1:N or N:1, N a whole number from 1 to 1000"},
      {{"-o", "a.svg", "--scale", "abc"}, "invalid scale 'abc': 1:N or N:1, N a whole number from 1 to 1000"},
      {{"-o", "a.svg", "--scale", "2:3"}, "invalid scale '2:3': 1:N or N:1, N a whole number from 1 to 1000"},
      {{"-o", "a.svg", "--scale", "1:1001"}, "invalid scale '1:1001': 1:N or N:1, N a whole number from 1 to 1000"},
      {{"-o", "a.svg", "--scale", "1:2:3"}, "invalid scale '1:2:3': 1:N or N:1, N a whole number from 1 to 1000"},
      {{"-o", "a.svg", "--scale", "1/2"}, "invalid scale '1/2': 1:N or N:1, N a whole number from 1 to 1000"},
      {{"-o", "a.png", "--scale", "1:2"}, "--scale goes with SVG and PDF only: a PNG's pixels have no size on paper"},
      {{"-o", "a.svg", "--scale", "1:2", "--size", "800x800"},
       "--scale and --size cannot go together: the scale sets the picture's size"},
      {{"--scale", "1:2"}, "--scale goes with --output only"},
      // 13:1: 80 x 52 = 4160 units, a side of 8441, 8444 units (2111 mm).
      {{"-o", "a.pdf", "--scale", "13:1"},
       "--scale 13:1 needs a picture of 2111x2111 mm (8444x8444 units of 0.25 mm), past 8192x8192 units: the largest "
       "scale that fits is 12:1"},
      {{"--transparent"}, "--transparent goes with --output only"},
      {{"--transparent", "--explore"}, "--transparent goes with --output only"},
      // What a terminal would act on is written as octal escapes.
      {{"--view", "\x1b]0;X\a"}, "invalid view '\\033]0;X\\007': isometric, cavalier, cabinet, central, dimetric"},
      {{"-o", "\x1b[31mred.txt"},
       "cannot tell the format of '\\033[31mred.txt' from its name: use .png, .svg or .pdf, or --format"},
      {{"--\x1b[2J"}, "unrecognized option '--\\033[2J'"},
      {{"-\a"}, "unrecognized option '-\\007'"},
      {{"a\\b\xc2\x9b\xff"}, "unexpected operand 'a\\\\b\\302\\233\\377'"},
      {{"--size", "640\nx480"}, "invalid size '640\\012x480': WxH, such as 640x480"},
      // Longer than the dialogue reads a number (error 106 there).
      {{"--centre", "1" + std::string(300, '0') + ",0,1"},
       "invalid centre '1" + std::string(300, '0') + ",0,1': each number at most 255 characters, as the dialogue "
                                                    "reads them"},
      {{"--centre", "1,2, " + std::string(253, '0') + "150 "},
       "invalid centre '1,2, " + std::string(253, '0') + "150 ': each number at most 255 characters, as the "
                                                         "dialogue reads them"},
      {{"--hidden", "dotted"}, "invalid mode of hidden edges 'dotted': show, dashed or hide"},
      {{"--hidden", "Dashed"}, "invalid mode of hidden edges 'Dashed': show, dashed or hide"},
      {{"--hidden="}, "invalid mode of hidden edges '': show, dashed or hide"},
      {{"--hidden"}, "option '--hidden' needs a value"},
      {{"--h"}, "option '--h' is ambiguous (--hidden, --help)"},
  };
  // In the rows with long centres, "1" and 300 zeros make 301 characters, while 253 zeros and
  // "150" make 256, just one too many. The blanks around that number are not counted.
  for (const auto& c : cases) {
    // Cut to 80 characters, because the messages about long centres repeat the centre in full.
    SCOPED_TRACE(c.error.substr(0, 80));
    CommandLine line;
    std::string error;
    EXPECT_FALSE(Parse(c.args, line, error));
    // At zoom 8, 1025x1024 becomes 8200x8192: the width is 8 over the limit and the height is on
    // it, so one side too large is enough for a refusal, and the message shows both.
    EXPECT_EQ(c.error, error);
  }
}

TEST(CommandLine, VersionAndUsageText) {
  // Spells out the value of PROJECTIONS_VERSION, so a new version number has to be entered here as
  // well.
  EXPECT_EQ("projections 1.0.0\n", VersionText());
  const std::string usage = UsageText();
  // A result of 0 means that the text begins with this line; finding it further on would not do.
  EXPECT_EQ(0u, usage.find("Usage: projections [OPTION]...\n"));
  // The short options are searched with the comma that follows them in the list. Without it "-h"
  // would be found inside "--hidden", and the test would pass with the entry gone.
  for (const char* option : {"--view", "--oblique", "--construction", "--centre", "--center", "--output", "--format",
                             "--size", "--invert", "--display", "--explore", "--hidden", "--zoom", "--scale",
                             "--transparent", "--help", "--version", "-o,", "-h,", "-V,"})
    EXPECT_NE(std::string::npos, usage.find(option)) << option;
  // Every line fits a terminal of 80 columns.
  size_t start = 0;
  // Goes from newline to newline, and end - start is a line's length without its newline, so 80
  // characters still pass. Text after the last newline would not be measured; UsageText ends with
  // one, so none is left over.
  for (size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
}

}  // namespace
