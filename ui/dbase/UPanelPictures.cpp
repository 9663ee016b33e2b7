/*
 * Caches each standard picture per style and pixmap kind in one process-wide map, so a style
 * decodes each picture once. The first entry for a style connects to that style's destroyed
 * signal, which erases all of its entries. The reference returned stays valid until its style is
 * destroyed, as map entries do not move when others are added.
 */
#include "ui/dbase/UPanelPictures.h"

#include <QWidget>
#include <algorithm>
#include <map>
#include <utility>

namespace vellomar {

const QIcon& panelPicture(const QWidget& panel, QStyle::StandardPixmap which) {
  static std::map<std::pair<const QStyle*, QStyle::StandardPixmap>, QIcon> decoded;
  QStyle* style = panel.style();
  const auto key = std::make_pair(static_cast<const QStyle*>(style), which);
  auto found = decoded.find(key);
  if (found == decoded.end()) {
    // A style that goes takes its pictures along; another may come at its address.
    if (std::none_of(decoded.begin(), decoded.end(),
                     [style](const auto& entry) { return entry.first.first == style; })) {
      QObject::connect(style, &QObject::destroyed, [style] {
        std::erase_if(decoded, [style](const auto& entry) { return entry.first.first == style; });
      });
    }
    found = decoded.emplace(key, style->standardIcon(which, nullptr, &panel)).first;
  }
  return found->second;
}

}  // namespace vellomar
