// vorne-demo-data: builds the demo data set from its sources.
//
//   vorne-demo-data --source DEMO_DIR --out DIR [--variant NAME] [--preview DIR]
//                   [--pictures DIR]
//
// Writes the banks VORNE.-0 and order.-0, VORNE.CFG, VORNE.TOP and the slot
// files into DIR (made if missing), each written whole under a temporary
// name and then renamed over the old one; a file of the set that this
// variant leaves out is removed from DIR. Variants: standard (the default),
// wrong-namecheck, no-order, no-slots, short-slot. With --preview, each
// screen the data is seen on (menu, help1 .. help13, scores, saved) is
// also drawn as the program draws it, into a PNG file of that name in the
// preview folder. With --pictures, every picture of the set is written as
// NAME.png (lumatix.pcx.png, advert.1.png, ...): put one, changed, into
// demo/pictures/ and it takes the place of the drawn one.
// Exit 0 success, 1 a source is missing or wrong or a file failed, 2 usage.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data_set.h"
#include "png_file.h"
#include "preview.h"
#include "tool_files.h"

namespace {

void WriteWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path temporary = path.string() + ".new";
  std::filesystem::remove(temporary);
  // O_EXCL: never through a link left at the temporary name.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + temporary.string() + ": " + std::strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int saved = errno;
      ::close(fd);
      std::filesystem::remove(temporary);
      throw std::runtime_error("cannot write " + temporary.string() + ": " + std::strerror(saved));
    }
    done += size_t(n);
  }
  if (::close(fd) != 0) throw std::runtime_error("cannot write " + temporary.string());
  // rename replaces the name itself, never what a link there points to.
  std::filesystem::rename(temporary, path);
}

int Usage() {
  std::cerr << "usage: vorne-demo-data --source DEMO_DIR --out DIR [--variant NAME] [--preview DIR]"
               " [--pictures DIR]\n"
               "variants: standard, wrong-namecheck, no-order, no-slots, short-slot\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tools::IgnoreFileSizeSignal();
  std::string source, out, preview, pictures, variant_name = "standard";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    if (arg == "--source") source = argv[++i];
    else if (arg == "--out") out = argv[++i];
    else if (arg == "--variant") variant_name = argv[++i];
    else if (arg == "--preview") preview = argv[++i];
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
    if (!preview.empty()) {
      std::filesystem::create_directories(preview);
      for (const auto& [name, canvas] : demo::PreviewScreens(source_dir, fonts, files)) {
        WriteWhole(std::filesystem::path(preview) / (name + ".png"), demo::EncodePng(canvas));
      }
    }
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
