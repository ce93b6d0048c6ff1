// SPDX-License-Identifier: MIT
// The scalable icon the build writes: painted back rectangle by rectangle, it gives the window
// icon's pixels, and no rectangle overlaps another.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/window/pictures.h"

namespace {

using tavrel::app::window::kPictureSide;
using tavrel::app::window::Picture;

// Reads the whole file into one string; the viewBox check below catches a file that was never
// written.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ScalableIcon, PaintsTheWindowIconsPixels) {
  const std::string path = ::testing::TempDir() + "tavrel-scalable-icon.svg";
  // The output path goes in single quotes so the shell passes it as one argument, and the writer
  // must exit with status 0.
  const std::string command = std::string(TAVREL_MAKE_SCALABLE_ICON) + " '" + path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string svg = read_file(path);
  std::remove(path.c_str());
  ASSERT_NE(svg.find("viewBox=\"0 0 16 16\""), std::string::npos) << svg;

  // Starts all zero, so a pixel no rectangle covers stays 0, fully transparent, and must be 0 in
  // the icon too.
  Picture painted{};
  // Counts the rectangles covering each pixel; any count above 1 is an overlap.
  std::array<int, kPictureSide * kPictureSide> layers{};
  const std::regex rect(
      R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="1" fill="#([0-9a-f]{6})"/>)re");
  int rects = 0;
  for (std::sregex_iterator it(svg.begin(), svg.end(), rect), end; it != end; ++it) {
    const int x = std::stoi((*it)[1]);
    const int y = std::stoi((*it)[2]);
    const int width = std::stoi((*it)[3]);
    const auto rgb = static_cast<std::uint32_t>(std::stoul((*it)[4], nullptr, 16));
    // Checked before painting, so every index stays below kPictureSide squared.
    ASSERT_TRUE(y < kPictureSide && width >= 1 && x + width <= kPictureSide) << it->str();
    for (int i = x; i < x + width; ++i) {
      // Full alpha over the fill colour: fill "1a2b3c" gives 0xFF1A2B3C.
      painted[y * kPictureSide + i] = 0xFF000000u | rgb;
      ++layers[y * kPictureSide + i];
    }
    ++rects;
  }
  // Every element is one of the rectangles read above: the icon has no half-transparent pixel.
  std::size_t elements = 0;
  // Each search starts one past the last hit, so every "<rect" is counted once, matched or not.
  for (std::size_t at = svg.find("<rect"); at != std::string::npos; at = svg.find("<rect", at + 1))
    ++elements;
  EXPECT_EQ(elements, static_cast<std::size_t>(rects));

  const Picture icon = tavrel::app::window::window_icon();
  for (int i = 0; i < kPictureSide * kPictureSide; ++i) {
    EXPECT_EQ(painted[i], icon[i]) << "pixel " << i % kPictureSide << "," << i / kPictureSide;
    EXPECT_LE(layers[i], 1) << "pixel " << i % kPictureSide << "," << i / kPictureSide;
  }
}

}  // namespace
