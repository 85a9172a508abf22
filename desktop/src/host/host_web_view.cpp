/*
 * Replaces the engine's context menu with a short editing menu. A right-click is turned into a
 * list of items by a function that needs no view, then into a menu whose actions are triggered on
 * the page. The labels are announced after each right-click, even when no menu was shown.
 */
#include "host_web_view.h"

#include <QContextMenuEvent>
#include <QMenu>

#include "host_web_page.h"

namespace kerfwise::host {

std::vector<EditMenuItem> edit_menu_items(bool editable,
                                          QWebEngineContextMenuRequest::EditFlags flags,
                                          bool has_selection) {
  using Request = QWebEngineContextMenuRequest;
  if (editable) {
    return {
        {QStringLiteral("Cut"), QWebEnginePage::Cut, flags.testFlag(Request::CanCut)},
        {QStringLiteral("Copy"), QWebEnginePage::Copy, flags.testFlag(Request::CanCopy)},
        {QStringLiteral("Paste"), QWebEnginePage::Paste, flags.testFlag(Request::CanPaste)},
        {QStringLiteral("Select All"), QWebEnginePage::SelectAll,
         flags.testFlag(Request::CanSelectAll)},
    };
  }
  // Always enabled here, since the item exists only when there is a selection to copy.
  if (has_selection) return {{QStringLiteral("Copy"), QWebEnginePage::Copy, true}};
  return {};
}

HostWebView::HostWebView(QWebEngineProfile& profile, QWidget* parent) : QWebEngineView(parent) {
  // Owned by the view, so it goes with the view and before the profile.
  setPage(new HostWebPage(&profile, this));
}

void HostWebView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
  if (!request) {
    emit context_menu_requested({});
    return;
  }
  const std::vector<EditMenuItem> items = edit_menu_items(
      request->isContentEditable(), request->editFlags(), !request->selectedText().isEmpty());
  QStringList labels;
  if (!items.empty()) {
    auto* menu = new QMenu(this);
    // The menu is shown without blocking and outlives this call, so it is on the heap and deletes
    // itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const EditMenuItem& item : items) {
      QAction* action = menu->addAction(item.label);
      action->setEnabled(item.enabled);
      // Copied because `items` is gone by the time the user picks an action.
      const QWebEnginePage::WebAction web_action = item.action;
      connect(action, &QAction::triggered, this,
              [this, web_action] { page()->triggerAction(web_action); });
      labels << item.label;
    }
    menu->popup(event->globalPos());
  }
  // `popup` returns at once, so listeners hear this while the menu is still open.
  emit context_menu_requested(labels);
}

}  // namespace kerfwise::host
