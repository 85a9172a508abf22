#include "cli/cli_options.h"

#include "core/commands/command_table.h"
#include "core/text/path_text.h"

namespace kerfwise {

std::string cli_usage() {
  std::string usage =
      "Usage: kerfwise-cli [--app-data DIR] [--pick PATH]... [--no-open] COMMAND [ARGS_JSON | -]\n"
      "  or:  kerfwise-cli --help | --version\n"
      "\n"
      "Runs one of Kerfwise's named commands without the window.\n"
      "\n"
      "  ARGS_JSON       the arguments object as JSON text; - reads it from standard input;\n"
      "                  omitted means {}\n"
      "  --app-data DIR  the per-user application data folder (the Part Library is\n"
      "                  DIR/part-library); default: the platform's folder for Kerfwise\n"
      "  --pick PATH     what the dialogs answer (repeatable): a folder or single-file dialog\n"
      "                  answers the first, the multi-file dialog all of them in order;\n"
      "                  without --pick every dialog is cancelled\n"
      "  --no-open       open_containing_folder prints the folder on standard error instead of\n"
      "                  starting the file manager\n"
      "  --help          display this help and exit\n"
      "  --version       output version information and exit\n"
      "\n"
      "Commands:\n";
  for (const std::string_view name : command_names()) {
    usage += "  ";
    usage += name;
    usage += '\n';
  }
  usage +=
      "\n"
      "Success prints the result as JSON on one line of standard output (exit status 0).\n"
      "A command's error text goes to standard error (exit status 1); a refused call\n"
      "(unknown command, invalid arguments) or a wrong command line too (exit status 2).\n";
  return usage;
}

Expected<CliOptions> parse_cli_options(const std::vector<std::string>& arguments) {
  CliOptions options;
  std::size_t i = 0;
  for (; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return options;
    }
    if (argument == "--version") {
      options.version = true;
      return options;
    }
    if (argument == "--app-data" || argument == "--pick") {
      if (i + 1 >= arguments.size()) return fail(argument + " needs a value");
      const std::filesystem::path value = path_from_text(arguments[++i]);
      if (argument == "--app-data") {
        options.app_data = value;
      } else {
        options.picks.push_back(value);
      }
      continue;
    }
    if (argument == "--no-open") {
      options.open_file_manager = false;
      continue;
    }
    if (argument.size() > 1 && argument[0] == '-') return fail("unknown option " + argument);
    break;
  }

  if (i >= arguments.size()) return fail("no COMMAND given");
  options.command = arguments[i++];
  if (i < arguments.size()) {
    if (arguments[i] == "-") {
      options.args_from_stdin = true;
    } else {
      options.args_json = arguments[i];
    }
    ++i;
  }
  if (i < arguments.size()) return fail("unexpected argument " + arguments[i]);
  return options;
}

}  // namespace kerfwise
