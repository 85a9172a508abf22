#include "windows/windows_platform.h"

#include <objbase.h>
#include <shobjidl.h>

#include <chrono>
#include <string>
#include <utility>

#include "core/files/start_file_manager.h"
#include "windows/known_folder.h"
#include "windows/top_window.h"
#include "windows/wide_text.h"

namespace kerfwise::windows {

namespace {

// A COM interface pointer released when it goes.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (pointer_) pointer_->Release();
  }
  T* operator->() const { return pointer_; }
  T* get() const { return pointer_; }
  T** put() { return &pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  T* pointer_ = nullptr;
};

// COM on this thread for as long as it lives. The server may ask from any of its threads;
// a thread already set up for COM in another way keeps that.
class ComScope {
 public:
  ComScope()
      : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

std::filesystem::path file_system_path(IShellItem* item) {
  wchar_t* name = nullptr;
  std::filesystem::path path;
  if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) && name) path = name;
  CoTaskMemFree(name);
  return path;
}

// The filters as the dialog takes them: a name and "*.csv;*.tsv;*.txt". The texts live in
// `texts` for as long as the dialog needs them.
std::vector<COMDLG_FILTERSPEC> filter_specs(const std::vector<FileFilter>& filters,
                                            std::vector<std::wstring>& texts) {
  texts.clear();
  texts.reserve(filters.size() * 2);
  for (const FileFilter& filter : filters) {
    std::wstring patterns;
    for (const std::string& extension : filter.extensions) {
      if (!patterns.empty()) patterns += L';';
      patterns += L"*." + wide_text(extension);
    }
    texts.push_back(wide_text(filter.name));
    texts.push_back(std::move(patterns));
  }
  std::vector<COMDLG_FILTERSPEC> specs;
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2) {
    specs.push_back({texts[i].c_str(), texts[i + 1].c_str()});
  }
  return specs;
}

// Shows an open dialog and answers the chosen paths; none when cancelled or when the dialog
// cannot be had at all (a dialog command never fails).
std::vector<std::filesystem::path> show_open_dialog(HWND owner, std::string_view title,
                                                    const std::vector<FileFilter>& filters,
                                                    FILEOPENDIALOGOPTIONS wanted) {
  ComScope com;
  if (!com.usable()) return {};
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(dialog.put())))) {
    return {};
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | wanted | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
  const std::wstring wide_title = wide_text(title);
  dialog->SetTitle(wide_title.c_str());
  std::vector<std::wstring> texts;
  const std::vector<COMDLG_FILTERSPEC> specs = filter_specs(filters, texts);
  if (!specs.empty()) dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
  // Cancelling answers HRESULT_FROM_WIN32(ERROR_CANCELLED): no paths.
  if (FAILED(dialog->Show(owner))) return {};

  std::vector<std::filesystem::path> paths;
  ComPtr<IShellItemArray> items;
  if (FAILED(dialog->GetResults(items.put()))) return {};
  DWORD count = 0;
  items->GetCount(&count);
  for (DWORD i = 0; i < count; ++i) {
    ComPtr<IShellItem> item;
    if (FAILED(items->GetItemAt(i, item.put()))) continue;
    std::filesystem::path path = file_system_path(item.get());
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

std::optional<std::filesystem::path> only(std::vector<std::filesystem::path> paths) {
  if (paths.empty()) return std::nullopt;
  return std::move(paths.front());
}

}  // namespace

HWND WindowsPlatform::dialog_owner() const {
  if (owner_process_ != 0) {
    if (const HWND window = top_window_of({owner_process_})) return window;
  }
  return GetForegroundWindow();
}

std::optional<std::filesystem::path> WindowsPlatform::pick_folder(std::string_view title) {
  return only(show_open_dialog(dialog_owner(), title, {}, FOS_PICKFOLDERS));
}

std::optional<std::filesystem::path> WindowsPlatform::pick_file(
    std::string_view title, const std::vector<FileFilter>& filters) {
  return only(show_open_dialog(dialog_owner(), title, filters, FOS_FILEMUSTEXIST));
}

std::vector<std::filesystem::path> WindowsPlatform::pick_files(
    std::string_view title, const std::vector<FileFilter>& filters) {
  return show_open_dialog(dialog_owner(), title, filters, FOS_FILEMUSTEXIST | FOS_ALLOWMULTISELECT);
}

std::optional<std::string> WindowsPlatform::open_file_manager(const std::filesystem::path& folder) {
  // explorer from the Windows folder, the path as one quoted argument.
  return start_file_manager(std::filesystem::path(folder).make_preferred());
}

std::filesystem::path WindowsPlatform::app_data_folder() {
  std::filesystem::path base = known_folder(FOLDERID_LocalAppData);
  if (base.empty()) {
    wchar_t local[32768];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", local, 32768);
    if (length > 0 && length < 32768) base = std::wstring(local, length);
    if (!base.is_absolute()) return {};
  }
  return base / L"Kerfwise";
}

std::int64_t WindowsPlatform::now_millis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace kerfwise::windows
