/*
 * Carries the values of one alert as Qt properties, each with a getter, a setter and a change
 * signal. An object starts with empty texts and zero numbers and is filled through the setters.
 * AlertLogListModel then reads it through the getters, one role per property.
 */
#pragma once

#include <QObject>
#include <QString>

// One row of the health-monitoring window's alert log: which recorder or
// camera, when (UTC milliseconds), what went wrong and what to do.
class AlertLogModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uuid READ uuid WRITE setUuid NOTIFY uuidChanged)
    Q_PROPERTY(int objectType READ objectType WRITE setObjectType NOTIFY objectTypeChanged)
    Q_PROPERTY(qlonglong occurrenceTime READ occurrenceTime WRITE setOccurrenceTime NOTIFY occurrenceTimeChanged)
    Q_PROPERTY(int errorType READ errorType WRITE setErrorType NOTIFY errorTypeChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString recommendedAction READ recommendedAction WRITE setRecommendedAction NOTIFY recommendedActionChanged)

public:
    explicit AlertLogModel(QObject* parent = nullptr);

    QString uuid() const { return m_uuid; }
    void setUuid(const QString& uuid);
    int objectType() const { return m_objectType; }
    void setObjectType(int objectType);
    qlonglong occurrenceTime() const { return m_occurrenceTime; }
    void setOccurrenceTime(qlonglong occurrenceTime);
    int errorType() const { return m_errorType; }
    void setErrorType(int errorType);
    QString errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString& errorMessage);
    QString recommendedAction() const { return m_recommendedAction; }
    void setRecommendedAction(const QString& recommendedAction);

signals:
    // None of the signals carries the value, so a receiver has to call the getter.
    void uuidChanged();
    void objectTypeChanged();
    void occurrenceTimeChanged();
    void errorTypeChanged();
    void errorMessageChanged();
    void recommendedActionChanged();

private:
    QString m_uuid;
    int m_objectType = 0;
    // Milliseconds need 64 bits: a 32-bit int ends at 2147483647, which is less than 25 days.
    qlonglong m_occurrenceTime = 0;
    int m_errorType = 0;
    QString m_errorMessage;
    QString m_recommendedAction;
};
