#include "GridTileCaption.h"

#include "MediaLayoutItemViewModel.h"

namespace Corvane::Media {

QString GridTileCaption::fileName(const QUrl& url)
{
    return url.fileName(QUrl::FullyDecoded);
}

QString GridTileCaption::itemName(int itemType, const QString& mediaName, const QString& webPageName,
                                  const QUrl& localResource)
{
    switch (itemType) {
    case MediaLayoutItemViewModel::Camera:
    case MediaLayoutItemViewModel::ZoomTarget:
        return mediaName;
    case MediaLayoutItemViewModel::LocalResource:
        return mediaName.isEmpty() ? fileName(localResource) : mediaName;
    case MediaLayoutItemViewModel::Webpage:
        return webPageName;
    case MediaLayoutItemViewModel::Image:
        return fileName(localResource);
    default:
        return QString();
    }
}

bool GridTileCaption::nameVisible(bool controlsShown, bool namesAlwaysShown, bool dragged, double width,
                                  double height)
{
    return (controlsShown || namesAlwaysShown) && !dragged && width >= kMinWidth && height >= kMinHeight;
}

} // namespace Corvane::Media
