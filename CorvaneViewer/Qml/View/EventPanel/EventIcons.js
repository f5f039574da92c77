.pragma library

// The alarm panel's icon of an event type name: the most specific known
// prefix wins; priority alarms and unknown types get the alarm icon.
var base = "qrc:/CorvaneStyle/Icon/Event/"
var table = [
    ["MotionDetection", "motiondetection-normal.svg"],
    ["VideoAnalytics", "videoaudioanalytics-normal.svg"],
    ["AudioAnalytics", "videoaudioanalytics-normal.svg"],
    ["AudioDetection", "audiodetection-normal.svg"],
    ["FaceDetection", "facedetection-normal.svg"],
    ["FaceRecognition", "faceRecognition-normal.svg"],
    ["Tampering", "tamperingdetection-normal.svg"],
    ["DefocusDetection", "defocusdetection-normal.svg"],
    ["FogDetection", "fogdetection-normal.svg"],
    ["AlarmInput", "alarmIn.svg"],
    ["AlarmOutput", "alarmout.svg"],
    ["VideoLoss", "videoLoss.svg"],
    ["Tracking", "tracking.svg"],
    ["PTZMotion", "ptzMotion-normal.svg"],
    ["ShockDetection", "shockDetection.svg"],
    ["TemperatureChange", "temperatureDetection.svg"],
    ["BodyTemperature", "bodyTemperatureDetection.svg"],
    ["MaskDetection", "maskDetection.svg"],
    ["ObjectDetection.Person", "obj_person.svg"],
    ["ObjectDetection.Face", "obj_face.svg"],
    ["ObjectDetection.Vehicle", "obj_car.svg"],
    ["ObjectDetection.LicensePlate", "obj_licenseplate.svg"],
    ["ObjectDetection", "objectDetection.svg"],
    ["Queue", "queue-normal.svg"]
]

function iconFor(alarmType, priority) {
    var type = String(alarmType || "")
    if (!priority) {
        for (var i = 0; i < table.length; ++i)
            if (type.indexOf(table[i][0]) === 0)
                return base + table[i][1]
    }
    return base + "alertalarm.svg"
}
