// Kerfwise: the desktop window. Takes no arguments and reads no settings of its own.
#include "host_app.h"

int main(int argc, char** argv) {
  kerfwise::host::HostSetup setup;
  setup.make_platform = [] { return std::make_unique<kerfwise::host::QtPlatform>(); };
  return kerfwise::host::run_host(argc, argv, setup);
}
