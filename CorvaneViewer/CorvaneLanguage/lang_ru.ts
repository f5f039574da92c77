<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Corvane::Player::ResourceTreeModel</name>
    <message>
        <source>Root</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local Files</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CorvaneLinguist</name>
    <message>
        <source>Corvane Viewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corvane Viewer is already running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to shut down and run again?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close the current window?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit the program?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This password is identical with the ID.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Passwords didn&apos;t matched.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set up admin password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save ID/password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End-user license agreement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corvane Viewer lets you watch, search and export video of the cameras and recorders you are entitled to use. You are responsible for using it in accordance with the law that applies to video surveillance where you operate it, including the rights of the people recorded.

The software is provided as is, without warranty of any kind. If you take part in the improvement programme, the program sends anonymous usage counts (how often it starts, how many layouts and channels are opened, response times) together with a random machine identifier. No video, image, name or password is sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I agree to all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I agree to the end-user license agreement (required)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take part in the improvement programme (optional)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system has been overloaded. Limit the number of users remotely monitoring in the web viewer or VMS. Or, adjust the number of channels playing remotely or in storage device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The amount of data has exceeded the transfer bandwidth of the device during remote transfer. Some of the channels will be played in I-frame. Reduce the number of users or channels that are monitored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dual power system failure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power failure occurred. Check the power LED.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fan error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A fan is not working correctly. Check the fan connection.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CPU fan error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The CPU fan is not working correctly. Check the CPU fan connection.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame fan error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The frame fan is not working correctly. Check the frame fan connection.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left fan error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The left fan is not working correctly. Check the left fan connection.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right fan error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The right fan is not working correctly. Check the right fan connection.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The video cannot be saved because the disk is full. Check the disk status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SD card full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The video cannot be saved because the SD card is full. Check the SD card status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NAS full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The video cannot be saved because the NAS is full. Check the NAS status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No HDD connected. Check the device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk recording error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HDD failure occurred. Check the HDD status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SD card recording error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SD card failure occurred. Check the SD card status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NAS recording error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NAS failure occurred. Check the NAS status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RAID degraded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HDD failure occurred in the RAID array. Check the HDD status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RAID rebuilding</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recovering the Degrade status array in RAID.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RAID error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RAID array not available due to a disc error or RAID configuration error. Check the RAID status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>iSCSI disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check the iSCSI connection status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NAS disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check the NAS connection status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allowed bitrate exceeded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The amount of data storable by each channel exceeded, and only I-frame will be stored. Check the save settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An error on saving video due to camera errors. Check the camera status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CPU overload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retransmission overload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network traffic overload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VPU error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latest firmware available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The latest software on the update server. Upgrade to the latest version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected to device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnected by the user.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was a problem with your device credentials. Please check the device credentials.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video monitoring has stopped due to network instability.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware upgrade</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware upgrade in progress. Video monitoring is not possible during the upgrade.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm input occurred.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upgrade Corvane Viewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can download and install the latest version of Corvane Viewer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CPU usage increased (play I-frames)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame skipping may occur due to increased CPU usage. Reduce the number of channels being played.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CPU usage stabilized (play all frames)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CPU usage stabilized. You can play all frames.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device password expired</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device password has expired. Set a new password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete device account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device account has been deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This password is available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For security, set the password to at least 8 characters in alphabet uppercases / alphabet lowercases / number / special characters. More than 10 characters must be set with 2 or more combinations, and less than 10 characters must be set 3 or more combinations.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>8 or more characters: Combination of alphabet, number and special character(Ex.!@#$%^)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3 or more contiguous or repeated string characters and key arrangement are not allowed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please don&apos;t use more than 3 characters. (Characters with sequential like abc, 123, 321, !@# etc, are not allowed)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For 8 to 9 characters, it should be a combination of at least three of the following: alphabets (case sensitive), numbers, or special characters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For 10 letters or more, it should be a combination of at least two of the following: alphabets (case sensitive), numbers, or special characters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The string uses the same character four or more times in a row (e.g. 1111, aaaa).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The string uses four or more consecutive characters (e.g. 1234, abcd).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user account has been locked. Please try again in %1 second(s).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection to LDAP server is failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid ID or password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Register these devices?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Register</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open in new tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New group with selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify signature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort by channel numbers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort by names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expand all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AlarmInput</source>
        <translation type="unfinished">Alarm input</translation>
    </message>
    <message>
        <source>NetworkAlarmInput</source>
        <translation type="unfinished">Alarm in (Camera)</translation>
    </message>
    <message>
        <source>AudioAnalytics</source>
        <translation type="unfinished">Audio analytics</translation>
    </message>
    <message>
        <source>AudioDetection</source>
        <translation type="unfinished">Audio detection</translation>
    </message>
    <message>
        <source>DefocusDetection</source>
        <translation type="unfinished">Defocus detection</translation>
    </message>
    <message>
        <source>DeviceFanStatus</source>
        <translation type="unfinished">Fan status</translation>
    </message>
    <message>
        <source>DevicePowerStatus</source>
        <translation type="unfinished">Power status</translation>
    </message>
    <message>
        <source>DeviceRecordingStatus</source>
        <translation type="unfinished">Save error status</translation>
    </message>
    <message>
        <source>DeviceStorageStatus</source>
        <translation type="unfinished">Storage status</translation>
    </message>
    <message>
        <source>DeviceSystemConnected</source>
        <translation type="unfinished">Device connected</translation>
    </message>
    <message>
        <source>DeviceSystemDisconnected</source>
        <translation type="unfinished">Device disconnected</translation>
    </message>
    <message>
        <source>FaceDetection</source>
        <translation type="unfinished">Face detection</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation type="unfinished">Firmware</translation>
    </message>
    <message>
        <source>FogDetection</source>
        <translation type="unfinished">Fog detection</translation>
    </message>
    <message>
        <source>MotionDetection</source>
        <translation type="unfinished">Motion detection</translation>
    </message>
    <message>
        <source>Overload</source>
        <translation type="unfinished">Overload</translation>
    </message>
    <message>
        <source>Tampering</source>
        <translation type="unfinished">Tampering detection</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation type="unfinished">Auto tracking</translation>
    </message>
    <message>
        <source>VideoAnalytics</source>
        <translation type="unfinished">Video analytics</translation>
    </message>
    <message>
        <source>Videoloss</source>
        <translation type="unfinished">Video loss</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Events</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don&apos;t ask again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All cameras</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cameras on layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Any time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last 7 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last 30 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected on timeline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>eventSearch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Need to update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time zone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dual recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording period</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Good</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Health monitoring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Health overview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network(NVR)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network(Camera)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update(NVR)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update(Camera)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Digital signature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Masking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tracking failed. Place the mask again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mosaic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Solid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inside</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outside</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop every export?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop this export?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The player could not be copied beside the exported files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit shortcuts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Events and bookmarks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are devices that could not be registered.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recorder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AI search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smart search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>channels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date &amp; Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View BestShot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View flags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no search results.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please set search period in the timeline.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please set at least one virtual line or virtual area.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No metadata found for smart search at chosen time. Unable to peform smart search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motion detection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crossing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Etc.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyword</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please input keyword.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Match with case sensitivity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Match whole words</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Bookmark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto register</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check Id and Password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Layout As..</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>openMediaFiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password doesn&apos;t follow the rules.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup file already exists. Do you want to overwrite it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder could not be found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only devices that support encryption are supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select file path.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply to same model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware update in progress.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to suspend the firmware upgrade?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Web Viewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check the URL.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device&apos;s certificate is not trusted: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accept certificate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Roll Angle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audit log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extend the period</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CPU</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nameCannotBlank</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bookmark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>thumbnail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>multiTimeline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>calendar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>linkedMode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>playback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>live</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>loginLocked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>invalidPassword</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>id_</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>doNotAskAgain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export folder cannot be written:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No media file folder is set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder is chosen after OK.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unsupported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hideTimeline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>showTimeline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>deleteBookmarkConfirm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>playFilteredSection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All mask settings will be deleted after close video.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you wish to continue?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Media Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drag to draw a line, or click its two ends.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drag to draw an area, or click its four corners.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drag to draw an excluded area, or click its four corners.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drawing is off: choose a tool to draw.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>maximum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio out is already use.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The microphone device is not available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System Menu Used</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snapshot saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The snapshot could not be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Supported Video files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verification finished.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corvane Player</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media file folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove all video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use H/W acceleration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opensource license</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify digital signature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Priority alarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open in new window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>moveTo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ungroup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>exportVideo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>disconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add web page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Initial password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nvrSettings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>eventLog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use as background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New sequence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please set up your E-mail before using it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system restarts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local settings changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New user group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duplicated name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server URL must not hold a user name or password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server URL must begin with ldap:// or ldaps://.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check the Server URL.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data cannot be saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The program cannot save its data (logs, audit entries or settings). Check that the data folder can be written and that the disk has free space.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 is damaged. The settings it held are lost and start anew.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 is damaged and was kept as %2. The settings it held are lost and start anew.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 is empty. The settings start anew.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data file cannot be opened: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close all but this</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overlapped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>overlappedData</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>clearSelection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>zoomToSelection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>addBookmark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shared layout can not be edited.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layout is locked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A maximum of 64 videos can be added on a layout.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A maximum of 8 webpages can be added on a layout.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Fit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Fill Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stretch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preserve Aspect Ratio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Primary profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Secondary profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cell Aspect Ratio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local Recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Talk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open in New Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open in New Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fisheye Dewarp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fisheye View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Original</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quad</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Panorama</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fisheye PTZ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Webpage Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file cannot be verified here: no trusted certificate was found beside the player.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be read for verification.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server address or port is not valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server cannot be reached at this address and port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server did not answer in time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server answers without encryption (a plain SMTP relay or a STARTTLS port): the server must use TLS from the start (SMTPS).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server&apos;s certificate is not trusted: its authority must be in the system&apos;s or in the program&apos;s trusted CA file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The encrypted connection to the server failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server refused the ID or the password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server offers no login.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server refused the sender, the recipient or the message.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sending was stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server could not be used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A name cannot hold a null character or begin with a byte order mark (U+FEFF).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> user found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add event rule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add user group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Admin DN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>After the download is complete, Corvane Viewer restarts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Age</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All permission</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete the selected event rule?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete the selected event schedule?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete the selected user group?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete the selected user?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Codec</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto run when OS start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Buffering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not open the video file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Car (Sedan/SUV/Van)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ceiling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Certificate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change the name to the device&apos;s name?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changing LDAP server URL will result in removing for all LDAP fetched users in Corvane Viewer&apos;s user list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clothing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection is successful</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continious</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DTLS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the selected devices?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delivery interval</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dewarping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do not ask again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to change language? After change language, the program will restart.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to reset it? After reset, the program resumes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duplicate ID is not allowed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EventRules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exceeded number of playback users</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fisheye Camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gender</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Glasses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ground</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID Already Exists</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID founded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you are using with LDAP ID now, you have to use new registered ID from next login.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input the text you want to search for and press enter.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ip Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LPR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latest version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>License plate </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live Video Loss</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live buffer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local recording folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local recording format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local recording time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log detail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maintenance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media session disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name from device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Recording Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No bag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No glasses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No permission</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off(Performance first)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On(Security first)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only the supported functions on the selected device are enabled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password sent without encryption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Permission</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Playback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please choose a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please input user group name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select a user group.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select initial password device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Primary Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Product ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ptz control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Register completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Register failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Registering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resources</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rule name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Same name schedule Exists. Use another name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search base</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Secondary Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a user group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sender</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shortcut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show all notifications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip these devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Software upgrade is tried</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Streaming Protocol</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subnet mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceDisconnectedByService.Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceDisconnectedWithError</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceDisconnectedWithError.Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceDisconnectedWithRestriction.Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceDisconnectedWithUnauthorized.Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device account was deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download could not be completed. Please try again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The e-mail to %1 through %2 was not sent. %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new version was downloaded. Install it from this file:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are %1 devices that require initial password setting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are %1 devices with conflict IPs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These devices cannot encrypt the password. It will be sent over the network as plain text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This ID is already in use. Do you want to overwrite user information? </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload files (*.mbk)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User login failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User login. StartTime: %1 , EndTime: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verification</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Codec</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wall</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You cannot delete an event schedule that is in use. If you want to delete the event schedule, remove the schedule from the event rule that is in use first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failed. The file is damaged, was not made by this program or names no administrator; nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>minute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>optional</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pleaseCheckIdAndPassword</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>testing…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add event schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add trigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect Device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete bookmark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnect Device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E-mail send fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E-mail send success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit event rule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit event schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit user group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host connect fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host login fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>addBookmarkFailed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>maximumBookmarkExceeded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>newWebpage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>modifyWebpage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unrecognized error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moved Permanently</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid request</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No response</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Authentication failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not support device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Account Blocked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Management database Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strong Password is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Permission Denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>InCompatible File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UpdateFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DDNS Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to connect to Corvane Cloud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to get P2P serverinformation from Corvane Cloud.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to add user to Corvane Cloud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to add device to Corvane Cloud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to connect via P2P</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup Service Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore Service Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset Service Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device mismatch Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already Registered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fwupdate Media Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mutual Authentication Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fwupdate canceled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot Access Resource</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC address error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Product number error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AlertAlarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Face recognition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FaceRecognition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Videoloss.Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Videoloss.End</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tracking.Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tracking.End</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DigitalAutoTracking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VideoAnalytics.Passing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VideoAnalytics.Intrusion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VideoAnalytics.Entering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VideoAnalytics.Exiting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VideoAnalytics.Appearing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VideoAnalytics.Disappearing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VideoAnalytics.Loitering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AudioAnalytics.Scream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AudioAnalytics.Gunshot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AudioAnalytics.Explosion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AudioAnalytics.GlassBreak</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ObjectDetection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ObjectDetection.Person</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ObjectDetection.Face</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ObjectDetection.Vehicle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ObjectDetection.LicensePlate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TemperatureDetection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BodyTemperatureDetection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TemperatureChangeDetection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BoxTemperatureDetection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MaskDetection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ShockDetection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PTZMotion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Queue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QueueEvent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NetworkDisconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UserInput</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EmergencyTrigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>InternalHDDWarmup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GSensorEvent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DeviceSystemStatus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DynamicEvent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continuous recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BookmarkCategory.Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BookmarkCategory.Smart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BookmarkCategory.Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exiting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Passing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.DualSMPSFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.FanError</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.CPUFanError</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.FrameFanError</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.LeftFanError</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.RightFanError</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.HDDFull</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.SDFull</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SDFull</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.NASFull</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.HDDNone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.HDDFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.SDFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SDFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.NASFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.HDDError</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.RAIDDegrade</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.RAIDRebuildStart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.RAIDFail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.iSCSIDisconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.NASDisconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.RecordFiltering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.RecordingError</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.CpuOverload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.NetTxTrafficOverflow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.NetCamTrafficOverFlow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.VPUError</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.MemoryError</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.LowFps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LowFps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.NewFWAvailable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceConnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceDisconnectedByService</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceDisconnectedWithUnauthorized</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceDisconnectedWithRestriction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.FirmwareUpgrade</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceAccountDeleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.EmailSendFailed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.UpdateSoftware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.IFrameMode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.FullFrameMode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.DevicePasswordExpiry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemEvent.DataNotSaved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Initialize Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Group Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event Rule Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PTZ Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watching Live</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watching Playback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exporting Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Software upgrade</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Software upgrade tried</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>normalRecording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>alarmInput</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>iva</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>motionDetection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>faceDetection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tamperingDetection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>audioDetection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>autoTracking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>manualRecording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>defocusDetection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fogDetection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>soundClassification</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>videoLoss</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>objectDetectionVehicle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>objectDetectionFace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>objectDetectionPerson</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>faceRecognition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>objectDetectionLicensePlate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>smartSearchPassing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>smartSearchEntering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>smartSearchExiting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Face mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No face mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>InitDevicePassword</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IpConflict</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Registered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check IP address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check the subnet mask.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check the gateway.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plain password not confirmed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IpChanging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>InitDevicePasswordChanging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check product ID.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check MAC address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check the product number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recorder disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the rule name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add an event trigger.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check the sender E-mail address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exist schedule name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Used Schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exist user name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>markSelectionStart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>markSelectionEnd</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not signed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete %1 account.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Password Expiration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layouts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password changed on the device, but it could not be saved: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BestShot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event Trigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group Id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Is Admin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LDAP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object Properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pos name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UserGuid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>use</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fan %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HDD %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SD card %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NAS %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RAID Array %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm input %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rule Name: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event trigger: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel is added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel is deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel is updated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device is added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device is deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device is updated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EventRule(%1) is added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EventRule(%1) is deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EventRule(%1) is updated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exported from %1 to %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PTZcontrol occurred from %1 to %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule(%1) is added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule(%1) is deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule(%1) is updated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System configuration failed to back up.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System configuration failed to reset.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System configuration failed to restore.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System configuration has been backed up.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System configuration has been reset.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System configuration has been restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User group(%1) is added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User group(%1) is deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User group(%1) is updated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User played video from %1 to %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User watched live video from %1 to %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User(%1) is added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User(%1) is deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User(%1) is updated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Person</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Face</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vehicle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Male</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Female</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Black</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>White</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orange</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Purple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Young</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adult</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Middle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Senior</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Truck</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motorcycle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bicycle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Self Signed Certificate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown Certificate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Certificate expired</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid Jzb Device Certificate chain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jzb device certified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>minutes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CorvaneMessageDialog</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceEmailTreeSourceModel</name>
    <message>
        <source>All user</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceSelectionTreeSourceModel</name>
    <message>
        <source>Root</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceTreeSourceModel</name>
    <message>
        <source>Root</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EventFilterTreeSourceModel</name>
    <message>
        <source>Root</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LayoutTreeModel</name>
    <message>
        <source>Root</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layouts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sequences</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PopupParent</name>
    <message>
        <source>New Sequence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no layout.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResourceTreeModel</name>
    <message>
        <source>Root</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local Files</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectionTreeSourceModel</name>
    <message>
        <source>Root</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SequenceAddView</name>
    <message>
        <source>Edit sequence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Sequence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interval</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserFilterTreeSourceModel</name>
    <message>
        <source>Root</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserLayoutTreeSourceModel</name>
    <message>
        <source>Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Root</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WebpageAddView</name>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Digest Authorization</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
