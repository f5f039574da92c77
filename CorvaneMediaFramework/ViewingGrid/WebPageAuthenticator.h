#pragma once

#include "MediaLayoutItemViewModel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

namespace Corvane::Media {

// Answers a web tile's authentication requests from C++, so the stored
// password never becomes a QML property: the tile's WebEngineView passes
// the engine's request object in, and this object accepts it with the
// item's credentials or rejects it (WebPageAuthPolicy decides which).
class WebPageAuthenticator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Corvane::Media::MediaLayoutItemViewModel* itemModel READ itemModel WRITE setItemModel NOTIFY
                   itemModelChanged)
    Q_PROPERTY(bool allowPlainHttp READ allowPlainHttp WRITE setAllowPlainHttp NOTIFY allowPlainHttpChanged)
    Q_PROPERTY(int answeredCount READ answeredCount NOTIFY answeredCountChanged)
    Q_PROPERTY(int refusedCount READ refusedCount NOTIFY refusedCountChanged)

public:
    using QObject::QObject;

    MediaLayoutItemViewModel* itemModel() const { return m_itemModel.data(); }
    void setItemModel(MediaLayoutItemViewModel* model);
    bool allowPlainHttp() const { return m_allowPlainHttp; }
    void setAllowPlainHttp(bool allow);
    int answeredCount() const { return m_answered; }
    int refusedCount() const { return m_refused; }

    // The engine's AuthenticationDialogRequest. Returns true when this
    // object handled it (accepted or rejected); false leaves it to the
    // engine's own handling.
    Q_INVOKABLE bool answer(QObject* request);
    // Forgets which servers were answered (after the credentials changed).
    Q_INVOKABLE void reset();

signals:
    void itemModelChanged();
    void allowPlainHttpChanged();
    void answeredCountChanged();
    void refusedCountChanged();

private:
    QPointer<MediaLayoutItemViewModel> m_itemModel;
    bool m_allowPlainHttp = false;
    QSet<QString> m_answeredServers;
    int m_answered = 0;
    int m_refused = 0;
};

} // namespace Corvane::Media
