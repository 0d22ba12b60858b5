// zub-icon-png: writes the program's icon "ZUBICON" to the PNG file named on the command line.
#include "resources/IconPng.h"
#include "resources/ZubResources.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  const std::string png = IconPngBytes(ZubIcons[0]);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[1], std::strerror(errno));
    std::remove(argv[1]);  // no cut file that a later build would take as up to date
    return 1;
  }
  return 0;
}
