#pragma once

#include <QIcon>
#include <QStyle>

class QWidget;

namespace vellomar {

// A picture of the panel's style, decoded once for every panel of every database window: the
// style decodes its images again on every request.
const QIcon& panelPicture(const QWidget& panel, QStyle::StandardPixmap which);

}  // namespace vellomar
