// The command line as the photo program, the restart and a user write it.
#include <gtest/gtest.h>

#include "DocDeskApp.h"

namespace {

struct Case {
  const char* line;
  bool hasCon;
  long con;
  bool hasCode;
  const char* code;
  bool noLogin;
  bool inputCheck = false;
};

TEST(CommandLine, ReadsSwitchesInEitherForm) {
  const Case cases[] = {
      {"", false, 0, false, "", false},
      {"-c:12 -k:土木200406-01", true, 12, true, "土木200406-01", false},
      {"/C:7 /K:TERRAK", true, 7, true, "TERRAK", false},
      {"-D", false, 0, false, "", true},
      {"/d", false, 0, false, "", true},
      {"-Dxyz", false, 0, false, "", true},
      {"\"-c:3 -k:LANDOR\"", true, 3, true, "LANDOR", false},     // quoted as a whole
      {"  -c:3    -k:A  ", true, 3, true, "A", false},             // runs of blanks
      {"-k:A", false, 0, true, "A", false},                        // code without number
      {"-c12 -kA", false, 0, false, "", false},                    // no colon: ignored
      {"-c:abc", false, 0, false, "", false},                      // a number that does not parse
      {"-c:12x", false, 0, false, "", false},
      {"-c:", false, 0, false, "", false},
      {"c:5 k:X", false, 0, false, "", false},                     // not switches
      {"-x:1 -c:9", true, 9, false, "", false},                    // other switches skipped
      {"-c:1 -c:2", true, 2, false, "", false},                    // the last one counts
      {"-k:", false, 0, true, "", false},
      {"-c:4 -k:TERRAK -n", true, 4, true, "TERRAK", false, true},  // opened on the input check
      {"/N -D", false, 0, false, "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    docdesk::CommandLine cmd = docdesk::ParseCommandLine(c.line);
    EXPECT_EQ(cmd.hasConNumber, c.hasCon);
    if (c.hasCon) EXPECT_EQ(cmd.conNumber, c.con);
    EXPECT_EQ(cmd.hasCriterion, c.hasCode);
    EXPECT_STREQ((LPCTSTR)cmd.criterion, c.code);
    EXPECT_EQ(cmd.noLogin, c.noLogin);
    EXPECT_EQ(cmd.inputCheck, c.inputCheck);
  }
}

}  // namespace
