#include "screening/banner.hpp"

namespace purgolix::screening {
namespace {

constexpr int kLightRed = 12;
constexpr int kLightGrey = 7;
constexpr int kBlack = 0;

void MarkedLine(io::Console& console, std::string_view text) {
  console.SetColours(kLightRed, kBlack);
  console.Print(kBannerMarker);
  console.SetColours(kLightGrey, kBlack);
  console.PrintLine(text);
}

}  // namespace

void ShowBanner(io::Console& console, std::string_view title) {
  console.ClearScreen();
  MarkedLine(console, title);
  MarkedLine(console, kCopyrightNotice);
  console.PrintLine("");
}

}  // namespace purgolix::screening
