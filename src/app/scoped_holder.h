#pragma once

#include "bloc/state_holder.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

// A state holder that lives as long as the screen declaring it: made from the registry when the
// screen is built, closed when the screen goes away.
//   ScopedHolder { id: login; type: "LoginCubit" }   then   login.state.kind,
//   login.holder.submit(…)
class ScopedHolder : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QObject* holder READ holder NOTIFY holderChanged)
    Q_PROPERTY(QVariantMap state READ state NOTIFY stateChanged)
public:
    explicit ScopedHolder(QObject* parent = nullptr);
    ~ScopedHolder() override;

    QString type() const { return _type; }
    void setType(const QString& type);
    QObject* holder() const { return _holder.get(); }
    QVariantMap state() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void typeChanged();
    void holderChanged();
    void stateChanged();

private:
    void release();

    QString _type;
    std::shared_ptr<StateHolder> _holder;
};
