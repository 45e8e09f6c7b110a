#include "platform/profile.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace vobi {
namespace {

TEST(Profile, MissingFileGivesDefault) {
    test::TempFolder dir;
    EXPECT_EQ(GetProfileString(dir.file("none.ini"), "a", "b", "x"), "x");
}

}  // namespace
}  // namespace vobi
