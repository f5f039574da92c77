/*
 * Setters store the value first and emit afterwards, so a slot that calls the getter sees the new
 * value. Nothing is compared, so writing an equal value is announced too.
 */
#include "AlertLogModel.h"

// No signal is sent here; the fields keep their defaults from the header.
AlertLogModel::AlertLogModel(QObject* parent)
    : QObject(parent)
{
}

void AlertLogModel::setUuid(const QString& uuid)
{
    m_uuid = uuid;
    emit uuidChanged();
}

void AlertLogModel::setObjectType(int objectType)
{
    m_objectType = objectType;
    emit objectTypeChanged();
}

void AlertLogModel::setOccurrenceTime(qlonglong occurrenceTime)
{
    m_occurrenceTime = occurrenceTime;
    emit occurrenceTimeChanged();
}

void AlertLogModel::setErrorType(int errorType)
{
    m_errorType = errorType;
    emit errorTypeChanged();
}

void AlertLogModel::setErrorMessage(const QString& errorMessage)
{
    m_errorMessage = errorMessage;
    emit errorMessageChanged();
}

void AlertLogModel::setRecommendedAction(const QString& recommendedAction)
{
    m_recommendedAction = recommendedAction;
    emit recommendedActionChanged();
}
