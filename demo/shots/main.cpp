// vpshots: writes the README's pictures of the demonstration program.
//
//   vpshots OUT DOCS    the pictures into folder OUT, the program's
//                       documentation files taken from folder DOCS
#include <exception>
#include <iostream>

#include "demo/shots/shots.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vpshots OUT-FOLDER DOCS-FOLDER\n";
    return 2;
  }
  try {
    for (const std::string& line : vp::demo::shots::WritePictures(argv[1], argv[2]))
      std::cout << line << "\n";
  } catch (const std::exception& e) {
    std::cerr << "vpshots: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
