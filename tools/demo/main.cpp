// vorne-demo-data: builds the demo data set from its sources.
//
//   vorne-demo-data --source DEMO_DIR --out DIR [--variant NAME] [--pictures DIR]
//
// Writes the banks VORNE.-0 and order.-0, VORNE.CFG, VORNE.TOP and the slot
// files into DIR (made if missing), each written whole under a temporary
// name and then renamed over the old one; a file of the set that this
// variant leaves out is removed from DIR. Variants: standard (the default),
// wrong-namecheck, no-order, no-slots, short-slot. The screens the data is
// seen on are taken by the program itself, in headless runs:
// scripts/update-screens writes them to docs/screens/. With --pictures, every picture of the set is written as
// NAME.png (lumatix.pcx.png, advert.1.png, ...): put one, changed, into
// demo/pictures/ and it takes the place of the drawn one.
// Exit 0 success, 1 a source is missing or wrong or a file failed, 2 usage.
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data_set.h"
#include "files/files.h"
#include "png_file.h"

namespace {

void WriteWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::string error;
  if (!files::WriteWhole(path.string(), bytes, files::WriteRules{}, error))
    throw std::runtime_error("cannot write " + path.string() + ": " + error);
}

int Usage() {
  std::cerr << "usage: vorne-demo-data --source DEMO_DIR --out DIR [--variant NAME] [--pictures DIR]\n"
               "variants: standard, wrong-namecheck, no-order, no-slots, short-slot\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ::files::IgnoreFileSizeSignal();
  std::string source, out, pictures, variant_name = "standard";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--preview") {
      // The builder drew its own copies of the screens once; they drifted
      // from what the program shows.
      std::cerr << "vorne-demo-data: --preview is gone: scripts/update-screens takes every screen from the "
                   "program's own headless runs, into docs/screens/\n";
      return 2;
    }
    if (i + 1 >= argc) return Usage();
    if (arg == "--source") source = argv[++i];
    else if (arg == "--out") out = argv[++i];
    else if (arg == "--variant") variant_name = argv[++i];
    else if (arg == "--pictures") pictures = argv[++i];
    else return Usage();
  }
  if (source.empty() || out.empty()) return Usage();
  demo::Variant variant;
  try {
    variant = demo::NamedVariant(variant_name);
  } catch (const std::invalid_argument& e) {
    std::cerr << "vorne-demo-data: " << e.what() << "\n";
    return Usage();
  }
  try {
    const auto source_dir = std::filesystem::weakly_canonical(source);
    const auto out_dir = std::filesystem::weakly_canonical(out);
    const auto [end, ignored] = std::mismatch(source_dir.begin(), source_dir.end(), out_dir.begin(), out_dir.end());
    if (end == source_dir.end()) throw std::runtime_error("the output folder " + out + " lies inside the sources");
    const auto files = demo::BuildDataSet(source_dir, variant);
    std::filesystem::create_directories(out_dir);
    for (const auto& name : demo::DataSetFileNames()) {
      auto found = files.find(name);
      if (found == files.end()) std::filesystem::remove(out_dir / name);
      else WriteWhole(out_dir / name, found->second);
    }
    const demo::Fonts fonts = demo::ReadFonts(source_dir);
    if (!pictures.empty()) {
      std::filesystem::create_directories(pictures);
      for (const auto& picture : demo::PictureNames()) {
        WriteWhole(std::filesystem::path(pictures) / (picture.name + ".png"),
                   demo::EncodePng(demo::SourcePicture(source_dir, fonts, picture.name)));
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "vorne-demo-data: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
