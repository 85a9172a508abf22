// The window's web view. Its right-click menu offers editing only: Cut, Copy, Paste and Select
// All in text fields, Copy for selected text elsewhere, and nothing else (the engine's own menu
// offers Back, Reload and View Source, which mean nothing in a desktop program).
#pragma once

#include <QStringList>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineView>
#include <vector>

class QWebEngineProfile;

namespace kerfwise::host {

class HostWebPage;

struct EditMenuItem {
  QString label;
  QWebEnginePage::WebAction action;
  bool enabled;
};

// The items for a right-click: on a text field (`editable`) the four editing actions, enabled as
// `flags` allow; elsewhere Copy when text is selected; otherwise none.
std::vector<EditMenuItem> edit_menu_items(bool editable,
                                          QWebEngineContextMenuRequest::EditFlags flags,
                                          bool has_selection);

class HostWebView : public QWebEngineView {
  Q_OBJECT

 public:
  HostWebView(QWebEngineProfile& profile, QWidget* parent);

 signals:
  // After each right-click: the labels of the menu shown, empty when none was shown.
  void context_menu_requested(const QStringList& labels);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace kerfwise::host
