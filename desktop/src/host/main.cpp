// Kerfwise: the desktop window. Takes no arguments besides --help and --version and reads no
// settings of its own.
#include "host_app.h"
#include "information_options.h"

int main(int argc, char** argv) {
  if (const auto status = kerfwise::host::answer_information_options(argc, argv)) return *status;
  kerfwise::host::HostSetup setup;
  setup.make_platform = [] { return std::make_unique<kerfwise::host::QtPlatform>(); };
  return kerfwise::host::run_host(argc, argv, setup);
}
