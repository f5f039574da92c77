#pragma once

#include <QObject>

namespace CorvaneViewerDefine {

// One bit per recording type; the playback timeline combines them into
// masks. All sets every bit. "videoloss" is lower case on purpose: QML and
// stored masks use that spelling.
// Registered for QML; carries only enumerations.
class CorvaneRecordFilterType : public QObject
{
    Q_OBJECT
public:
    enum RecordFilterType {
        None = 0,
        Normal = 1,
        Event = 2,
        AlarmInput = 4,
        VideoAnalysis = 8,
        MotionDetection = 16,
        NetworkDisconnect = 32,
        FaceDetection = 64,
        TamperingDetection = 128,
        AudioDetection = 256,
        Tracking = 512,
        Manual = 1024,
        UserInput = 2048,
        DefocusDetection = 4096,
        FogDetection = 8192,
        AudioAnalysis = 16384,
        QueueEvent = 32768,
        videoloss = 65536,
        EmergencyTrigger = 131072,
        InternalHDDWarmup = 262144,
        GSensorEvent = 524288,
        ShockDetection = 1048576,
        TemperatureChangeDetection = 2097152,
        BoxTemperatureDetection = 4194304,
        ObjectDetectionVehicle = 8388608,
        ObjectDetectionFace = 16777216,
        ObjectDetectionPerson = 33554432,
        FaceRecognition = 67108864,
        ObjectDetectionLicensePlate = 134217728,
        All = -1,
    };
    Q_ENUM(RecordFilterType)

    explicit CorvaneRecordFilterType(QObject* parent = nullptr);
};

} // namespace CorvaneViewerDefine
