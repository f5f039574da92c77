.pragma library

// The icon of an event type, trigger or action name, shared by the rule
// editor, the rules table and the notifications page.

var iconRoot = "qrc:/CorvaneStyle/Icon/"

var icons = {
    "MotionDetection": "Event/motiondetection-normal.svg",
    "VideoAnalytics": "Event/videoaudioanalytics-normal.svg",
    "AudioAnalytics": "Event/videoaudioanalytics-normal.svg",
    "Tampering": "Event/tamperingdetection-normal.svg",
    "Tracking": "Event/tracking.svg",
    "DigitalAutoTracking": "Event/tracking.svg",
    "DefocusDetection": "Event/defocusdetection-normal.svg",
    "FogDetection": "Event/fogdetection-normal.svg",
    "AudioDetection": "Event/audiodetection-normal.svg",
    "AlarmInput": "Event/alarmIn.svg",
    "NetworkAlarmInput": "Event/alarmIn.svg",
    "Videoloss": "Event/videoLoss.svg",
    "FaceDetection": "Event/facedetection-normal.svg",
    "DevicePowerStatus": "Event/powerStatus-normal.svg",
    "DeviceFanStatus": "Event/fanStatus-normal.svg",
    "DeviceStorageStatus": "Event/storageStatus-normal.svg",
    "DeviceRecordingStatus": "Event/recordingStatus-normal.svg",
    "DeviceSystemStatus": "Event/systemError.svg",
    "DeviceSystemConnected": "Event/connect.svg",
    "DeviceSystemDisconnected": "Event/disconnect.svg",
    "Firmware": "Event/firmware.svg",
    "Overload": "Event/overload.svg",
    "Alarm output": "Event/alarmout.svg",
    "AlertAlarm": "Event/alertalarm.svg",
    "Open layout": "Tree/tree_layout_normal.svg",
    "TemperatureDetection": "Event/temperatureDetection.svg",
    "BodyTemperatureDetection": "Event/bodyTemperatureDetection.svg",
    "MaskDetection": "Event/maskDetection.svg",
    "ShockDetection": "Event/shockDetection.svg",
    "ObjectDetection": "Event/objectDetection.svg",
    "ObjectDetection.Vehicle": "Event/obj_car.svg",
    "ObjectDetection.Person": "Event/obj_person.svg",
    "ObjectDetection.LicensePlate": "Event/obj_licenseplate.svg",
    "ObjectDetection.Face": "Event/obj_face.svg",
    "FaceRecognition": "Event/faceRecognition-normal.svg",
    "PTZMotion": "Event/ptzMotion-normal.svg",
    "Queue": "Event/queue-normal.svg",
    "E-mail": "Event/email.svg"
}

function getResourceIcon(name) {
    if (icons.hasOwnProperty(name))
        return iconRoot + icons[name]
    if (String(name).indexOf("OpenSDK") >= 0)
        return iconRoot + "Event/ptzMotion-normal.svg"
    return iconRoot + "Tree/tree_camera_normal.svg"
}
