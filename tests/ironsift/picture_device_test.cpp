// The graphics device chosen from PGPLOT_DEV: its type, the picture file the
// library writes for it, and the device list asked from the library.
#include "picture_device.h"

#include <gtest/gtest.h>

// giza's header declares its functions without C linkage for C++.
extern "C" {
#include <giza.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(PictureDevice, TypeAndPictureFileAsTheLibraryNamesThem) {
  struct Case {
    const char* device;
    const char* type;
    const char* file;
  };
  // The file names as giza 1.3 writes them (checked by hand with each device).
  const std::vector<Case> cases = {
      {"HD123_w.png/png", "/png", "HD123_w.png"},
      {"/png", "/png", "giza.png"},
      {"/PNG", "/png", "giza.png"},
      {"x/png", "/png", "x.png"},
      {"y.PNG/PNG", "/png", "y.PNG"},
      {"out/plots/a.png/png", "/png", "out/plots/a.png"},
      {"HD123.png", "/png", "HD123.png"},
      {"v.ps", "/ps", "v.ps"},
      {"/vpdf", "/vpdf", "giza.pdf"},
      {"w.eps/eps", "/eps", "w.eps"},
      {"/xw", "/xw", ""},
      {"/null", "/null", ""},
      {"/foo", "/foo", ""},
      {"noextension", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ironsift::device_type(c.device), c.type) << c.device;
    EXPECT_EQ(ironsift::picture_file_name(c.device), c.file) << c.device;
  }
}

TEST(PictureDevice, TheLibraryListsTheDevicesThatWork) {
  const std::vector<std::string> types = ironsift::library_device_types();
  for (const char* type : {"/png", "/ps", "/null"}) {
    EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;
  }
  EXPECT_EQ(std::find(types.begin(), types.end(), "/foo"), types.end());
}

}  // namespace

// The library's raw line when a window cannot reach its X server is held back
// and dropped; lines of an open that went well are passed on unchanged.
TEST(PictureDevice, TheLibrarysRawLineOfAFailedWindowDoesNotReachStandardError) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display != nullptr ? display : "";
  // A display number no server listens on.
  ::setenv("DISPLAY", ":97", 1);
  testing::internal::CaptureStderr();
  {
    ironsift::LibraryLinesHeld held;
    const int id = giza_open_device("/xw", "test");
    ASSERT_LE(id, 0) << "an X server answers on :97";
    held.drop();
  }
  std::fprintf(stderr, "after\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "after\n");

  testing::internal::CaptureStderr();
  {
    ironsift::LibraryLinesHeld held;
    std::fprintf(stderr, "a line of the library\n");
  }
  std::fprintf(stderr, "after\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "a line of the library\nafter\n");
  if (display != nullptr)
    ::setenv("DISPLAY", saved.c_str(), 1);
  else
    ::unsetenv("DISPLAY");
}
