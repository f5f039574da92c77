<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Corvane::Player::ResourceTreeModel</name>
    <message>
        <source>Root</source>
        <translation>Root</translation>
    </message>
    <message>
        <source>Local Files</source>
        <translation>Local Files</translation>
    </message>
</context>
<context>
    <name>CorvaneLinguist</name>
    <message>
        <source>Corvane Viewer</source>
        <translation>Corvane Viewer</translation>
    </message>
    <message>
        <source>Corvane Viewer is already running.</source>
        <translation>Corvane Viewer is already running.</translation>
    </message>
    <message>
        <source>Do you want to shut down and run again?</source>
        <translation>Do you want to shut down and run again?</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Close window</source>
        <translation>Close window</translation>
    </message>
    <message>
        <source>Exit program</source>
        <translation>Exit program</translation>
    </message>
    <message>
        <source>Close the current window?</source>
        <translation>Close the current window?</translation>
    </message>
    <message>
        <source>Exit the program?</source>
        <translation>Exit the program?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>This password is identical with the ID.</source>
        <translation>This password is identical with the ID.</translation>
    </message>
    <message>
        <source>Passwords didn&apos;t matched.</source>
        <translation>The passwords do not match.</translation>
    </message>
    <message>
        <source>Set up admin password</source>
        <translation>Set administrator password</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Confirm password</source>
        <translation>Confirm password</translation>
    </message>
    <message>
        <source>Save ID/password</source>
        <translation>Save ID and password</translation>
    </message>
    <message>
        <source>End-user license agreement</source>
        <translation>End-user license agreement</translation>
    </message>
    <message>
        <source>Corvane Viewer lets you watch, search and export video of the cameras and recorders you are entitled to use. You are responsible for using it in accordance with the law that applies to video surveillance where you operate it, including the rights of the people recorded.

The software is provided as is, without warranty of any kind. If you take part in the improvement programme, the program sends anonymous usage counts (how often it starts, how many layouts and channels are opened, response times) together with a random machine identifier. No video, image, name or password is sent.</source>
        <translation>Corvane Viewer lets you watch, search and export video of the cameras and recorders you are entitled to use. You are responsible for using it in accordance with the law that applies to video surveillance where you operate it, including the rights of the people recorded.

The software is provided as is, without warranty of any kind. If you take part in the improvement programme, the program sends anonymous usage counts (how often it starts, how many layouts and channels are opened, response times) together with a random machine identifier. No video, image, name or password is sent.</translation>
    </message>
    <message>
        <source>I agree to all</source>
        <translation>I agree to all</translation>
    </message>
    <message>
        <source>I agree to the end-user license agreement (required)</source>
        <translation>I agree to the end-user license agreement (required)</translation>
    </message>
    <message>
        <source>Take part in the improvement programme (optional)</source>
        <translation>Take part in the improvement programme (optional)</translation>
    </message>
    <message>
        <source>Save ID</source>
        <translation>Save ID</translation>
    </message>
    <message>
        <source>Auto login</source>
        <translation>Auto login</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>The system has been overloaded. Limit the number of users remotely monitoring in the web viewer or VMS. Or, adjust the number of channels playing remotely or in storage device.</source>
        <translation>The system has been overloaded. Limit the number of users remotely monitoring in the web viewer or VMS. Or, adjust the number of channels playing remotely or in storage device.</translation>
    </message>
    <message>
        <source>The amount of data has exceeded the transfer bandwidth of the device during remote transfer. Some of the channels will be played in I-frame. Reduce the number of users or channels that are monitored.</source>
        <translation>The amount of data has exceeded the transfer bandwidth of the device during remote transfer. Some of the channels will be played in I-frame. Reduce the number of users or channels that are monitored.</translation>
    </message>
    <message>
        <source>Dual power system failure</source>
        <translation>Dual power system failure</translation>
    </message>
    <message>
        <source>Power failure occurred. Check the power LED.</source>
        <translation>Power failure occurred. Check the power LED.</translation>
    </message>
    <message>
        <source>Fan error</source>
        <translation>Fan error</translation>
    </message>
    <message>
        <source>A fan is not working correctly. Check the fan connection.</source>
        <translation>A fan is not working correctly. Check the fan connection.</translation>
    </message>
    <message>
        <source>CPU fan error</source>
        <translation>CPU fan error</translation>
    </message>
    <message>
        <source>The CPU fan is not working correctly. Check the CPU fan connection.</source>
        <translation>The CPU fan is not working correctly. Check the CPU fan connection.</translation>
    </message>
    <message>
        <source>Frame fan error</source>
        <translation>Frame fan error</translation>
    </message>
    <message>
        <source>The frame fan is not working correctly. Check the frame fan connection.</source>
        <translation>The frame fan is not working correctly. Check the frame fan connection.</translation>
    </message>
    <message>
        <source>Left fan error</source>
        <translation>Left fan error</translation>
    </message>
    <message>
        <source>The left fan is not working correctly. Check the left fan connection.</source>
        <translation>The left fan is not working correctly. Check the left fan connection.</translation>
    </message>
    <message>
        <source>Right fan error</source>
        <translation>Right fan error</translation>
    </message>
    <message>
        <source>The right fan is not working correctly. Check the right fan connection.</source>
        <translation>The right fan is not working correctly. Check the right fan connection.</translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation>Disk full</translation>
    </message>
    <message>
        <source>The video cannot be saved because the disk is full. Check the disk status.</source>
        <translation>The video cannot be saved because the disk is full. Check the disk status.</translation>
    </message>
    <message>
        <source>SD card full</source>
        <translation>SD card full</translation>
    </message>
    <message>
        <source>The video cannot be saved because the SD card is full. Check the SD card status.</source>
        <translation>The video cannot be saved because the SD card is full. Check the SD card status.</translation>
    </message>
    <message>
        <source>NAS full</source>
        <translation>NAS full</translation>
    </message>
    <message>
        <source>The video cannot be saved because the NAS is full. Check the NAS status.</source>
        <translation>The video cannot be saved because the NAS is full. Check the NAS status.</translation>
    </message>
    <message>
        <source>No disk</source>
        <translation>No disk</translation>
    </message>
    <message>
        <source>No HDD connected. Check the device.</source>
        <translation>No HDD connected. Check the device.</translation>
    </message>
    <message>
        <source>Disk recording error</source>
        <translation>Disk recording error</translation>
    </message>
    <message>
        <source>HDD failure occurred. Check the HDD status.</source>
        <translation>HDD failure occurred. Check the HDD status.</translation>
    </message>
    <message>
        <source>SD card recording error</source>
        <translation>SD card recording error</translation>
    </message>
    <message>
        <source>SD card failure occurred. Check the SD card status.</source>
        <translation>SD card failure occurred. Check the SD card status.</translation>
    </message>
    <message>
        <source>NAS recording error</source>
        <translation>NAS recording error</translation>
    </message>
    <message>
        <source>NAS failure occurred. Check the NAS status.</source>
        <translation>NAS failure occurred. Check the NAS status.</translation>
    </message>
    <message>
        <source>Disk error</source>
        <translation>Disk error</translation>
    </message>
    <message>
        <source>RAID degraded</source>
        <translation>RAID degraded</translation>
    </message>
    <message>
        <source>HDD failure occurred in the RAID array. Check the HDD status.</source>
        <translation>HDD failure occurred in the RAID array. Check the HDD status.</translation>
    </message>
    <message>
        <source>RAID rebuilding</source>
        <translation>RAID rebuilding</translation>
    </message>
    <message>
        <source>Recovering the Degrade status array in RAID.</source>
        <translation>Recovering the Degrade status array in RAID.</translation>
    </message>
    <message>
        <source>RAID error</source>
        <translation>RAID error</translation>
    </message>
    <message>
        <source>RAID array not available due to a disc error or RAID configuration error. Check the RAID status.</source>
        <translation>RAID array not available due to a disc error or RAID configuration error. Check the RAID status.</translation>
    </message>
    <message>
        <source>iSCSI disconnected</source>
        <translation>iSCSI disconnected</translation>
    </message>
    <message>
        <source>Check the iSCSI connection status.</source>
        <translation>Check the iSCSI connection status.</translation>
    </message>
    <message>
        <source>NAS disconnected</source>
        <translation>NAS disconnected</translation>
    </message>
    <message>
        <source>Check the NAS connection status.</source>
        <translation>Check the NAS connection status.</translation>
    </message>
    <message>
        <source>Allowed bitrate exceeded</source>
        <translation>Allowed bitrate exceeded</translation>
    </message>
    <message>
        <source>The amount of data storable by each channel exceeded, and only I-frame will be stored. Check the save settings.</source>
        <translation>The amount of data storable by each channel exceeded, and only I-frame will be stored. Check the save settings.</translation>
    </message>
    <message>
        <source>Recording error</source>
        <translation>Recording error</translation>
    </message>
    <message>
        <source>An error on saving video due to camera errors. Check the camera status.</source>
        <translation>An error on saving video due to camera errors. Check the camera status.</translation>
    </message>
    <message>
        <source>CPU overload</source>
        <translation>CPU overload</translation>
    </message>
    <message>
        <source>Retransmission overload</source>
        <translation>Retransmission overload</translation>
    </message>
    <message>
        <source>Network traffic overload</source>
        <translation>Network traffic overload</translation>
    </message>
    <message>
        <source>VPU error</source>
        <translation>VPU error</translation>
    </message>
    <message>
        <source>Memory error</source>
        <translation>Memory error</translation>
    </message>
    <message>
        <source>Latest firmware available</source>
        <translation>Latest firmware available</translation>
    </message>
    <message>
        <source>The latest software on the update server. Upgrade to the latest version.</source>
        <translation>The latest software on the update server. Upgrade to the latest version.</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Connected to device.</source>
        <translation>Connected to device.</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>Disconnected by the user.</source>
        <translation>Disconnected by the user.</translation>
    </message>
    <message>
        <source>There was a problem with your device credentials. Please check the device credentials.</source>
        <translation>There was a problem with your device credentials. Please check the device credentials.</translation>
    </message>
    <message>
        <source>Connection finished</source>
        <translation>Connection finished</translation>
    </message>
    <message>
        <source>Video monitoring has stopped due to network instability.</source>
        <translation>Video monitoring has stopped due to network instability.</translation>
    </message>
    <message>
        <source>Firmware upgrade</source>
        <translation>Firmware upgrade</translation>
    </message>
    <message>
        <source>Firmware upgrade in progress. Video monitoring is not possible during the upgrade.</source>
        <translation>Firmware upgrade in progress. Video monitoring is not possible during the upgrade.</translation>
    </message>
    <message>
        <source>Alarm input</source>
        <translation>Alarm input</translation>
    </message>
    <message>
        <source>Alarm input occurred.</source>
        <translation>Alarm input occurred.</translation>
    </message>
    <message>
        <source>Upgrade Corvane Viewer</source>
        <translation>Upgrade Corvane Viewer</translation>
    </message>
    <message>
        <source>You can download and install the latest version of Corvane Viewer.</source>
        <translation>You can download and install the latest version of Corvane Viewer.</translation>
    </message>
    <message>
        <source>CPU usage increased (play I-frames)</source>
        <translation>CPU usage increased (play I-frames)</translation>
    </message>
    <message>
        <source>Frame skipping may occur due to increased CPU usage. Reduce the number of channels being played.</source>
        <translation>Frame skipping may occur due to increased CPU usage. Reduce the number of channels being played.</translation>
    </message>
    <message>
        <source>CPU usage stabilized (play all frames)</source>
        <translation>CPU usage stabilized (play all frames)</translation>
    </message>
    <message>
        <source>CPU usage stabilized. You can play all frames.</source>
        <translation>CPU usage stabilized. You can play all frames.</translation>
    </message>
    <message>
        <source>Device password expired</source>
        <translation>Device password expired</translation>
    </message>
    <message>
        <source>The device password has expired. Set a new password.</source>
        <translation>The device password has expired. Set a new password.</translation>
    </message>
    <message>
        <source>Delete device account</source>
        <translation>Delete device account</translation>
    </message>
    <message>
        <source>The device account has been deleted.</source>
        <translation>The device account has been deleted.</translation>
    </message>
    <message>
        <source>This password is available.</source>
        <translation>This password is available.</translation>
    </message>
    <message>
        <source>For security, set the password to at least 8 characters in alphabet uppercases / alphabet lowercases / number / special characters. More than 10 characters must be set with 2 or more combinations, and less than 10 characters must be set 3 or more combinations.</source>
        <translation>For security reasons, the password must be at least 8 characters long and contain a combination of upper and lower case letters, numbers, and special characters. If it is 10 or more characters long, it must contain at least 2 types; if less than 10, contain at least 3 types.</translation>
    </message>
    <message>
        <source>8 or more characters: Combination of alphabet, number and special character(Ex.!@#$%^)</source>
        <translation>Contain at least 3 types of the following characters if it is 8 or more characters long: uppercase English letters, lowercase English letters, numbers, and special characters (e.g., !@#$%^)</translation>
    </message>
    <message>
        <source>3 or more contiguous or repeated string characters and key arrangement are not allowed.</source>
        <translation>Not contain the same character three times or more in a row</translation>
    </message>
    <message>
        <source>Please don&apos;t use more than 3 characters. (Characters with sequential like abc, 123, 321, !@# etc, are not allowed)</source>
        <translation>Do not use consecutive characters of the keyboard (e.g., qwe, 123, !@#).</translation>
    </message>
    <message>
        <source>For 8 to 9 characters, it should be a combination of at least three of the following: alphabets (case sensitive), numbers, or special characters.</source>
        <translation>If the password contains 8-9 characters, it must include at least 3 of the following character types: English uppercase letters, English lowercase letters, numbers, and special characters.</translation>
    </message>
    <message>
        <source>Please enter password.</source>
        <translation>Please enter password.</translation>
    </message>
    <message>
        <source>For 10 letters or more, it should be a combination of at least two of the following: alphabets (case sensitive), numbers, or special characters.</source>
        <translation>If the password contains 10 or more characters, it must include at least 2 of the following character types: English uppercase letters, English lowercase letters, numbers, and special characters.</translation>
    </message>
    <message>
        <source>The string uses the same character four or more times in a row (e.g. 1111, aaaa).</source>
        <translation>The string uses the same character four or more times in a row (e.g., 1111, aaaa).</translation>
    </message>
    <message>
        <source>The string uses four or more consecutive characters (e.g. 1234, abcd).</source>
        <translation>The string uses four or more consecutive characters (e.g., 1234, abcd).</translation>
    </message>
    <message>
        <source>The user account has been locked. Please try again in %1 second(s).</source>
        <translation>The user account has been locked. Please try again in %1 second(s).</translation>
    </message>
    <message>
        <source>Connection to LDAP server is failed.</source>
        <translation>Failed to connect to LDAP server.</translation>
    </message>
    <message>
        <source>Invalid ID or password.</source>
        <translation>Invalid ID or password.</translation>
    </message>
    <message>
        <source>Register these devices?</source>
        <translation>Register these devices?</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>Add group</source>
        <translation>Add group</translation>
    </message>
    <message>
        <source>Open in new tab</source>
        <translation>Open in new tab</translation>
    </message>
    <message>
        <source>New group with selection</source>
        <translation>New group with selection</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>Verify signature</source>
        <translation>Verify signature</translation>
    </message>
    <message>
        <source>Sort by channel numbers</source>
        <translation>Sort by channel numbers</translation>
    </message>
    <message>
        <source>Sort by names</source>
        <translation>Sort by names</translation>
    </message>
    <message>
        <source>Expand all</source>
        <translation>Expand all</translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation>Collapse all</translation>
    </message>
    <message>
        <source>New group</source>
        <translation>New group</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Logout</translation>
    </message>
    <message>
        <source>AlarmInput</source>
        <translation>Alarm input</translation>
    </message>
    <message>
        <source>NetworkAlarmInput</source>
        <translation>Alarm in (Camera)</translation>
    </message>
    <message>
        <source>AudioAnalytics</source>
        <translation>Audio analytics</translation>
    </message>
    <message>
        <source>AudioDetection</source>
        <translation>Audio detection</translation>
    </message>
    <message>
        <source>DefocusDetection</source>
        <translation>Defocus detection</translation>
    </message>
    <message>
        <source>DeviceFanStatus</source>
        <translation>Fan status</translation>
    </message>
    <message>
        <source>DevicePowerStatus</source>
        <translation>Power status</translation>
    </message>
    <message>
        <source>DeviceRecordingStatus</source>
        <translation>Save error status</translation>
    </message>
    <message>
        <source>DeviceStorageStatus</source>
        <translation>Storage status</translation>
    </message>
    <message>
        <source>DeviceSystemConnected</source>
        <translation>Device connected</translation>
    </message>
    <message>
        <source>DeviceSystemDisconnected</source>
        <translation>Device disconnected</translation>
    </message>
    <message>
        <source>FaceDetection</source>
        <translation>Face detection</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>FogDetection</source>
        <translation>Fog detection</translation>
    </message>
    <message>
        <source>MotionDetection</source>
        <translation>Motion detection</translation>
    </message>
    <message>
        <source>Overload</source>
        <translation>Overload</translation>
    </message>
    <message>
        <source>Tampering</source>
        <translation>Tampering detection</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>Auto tracking</translation>
    </message>
    <message>
        <source>VideoAnalytics</source>
        <translation>Video analytics</translation>
    </message>
    <message>
        <source>Videoloss</source>
        <translation>Video loss</translation>
    </message>
    <message>
        <source>The file could not be written.</source>
        <translation>The file could not be written.</translation>
    </message>
    <message>
        <source>The backup file already exists. Do you want to overwrite it?</source>
        <translation>The backup file already exists. Do you want to overwrite it?</translation>
    </message>
    <message>
        <source>The folder could not be found.</source>
        <translation>The folder could not be found.</translation>
    </message>
    <message>
        <source>The export folder cannot be written:</source>
        <translation>The export folder cannot be written:</translation>
    </message>
    <message>
        <source>The player could not be copied beside the exported files.</source>
        <translation>The player could not be copied beside the exported files.</translation>
    </message>
    <message>
        <source>openMediaFiles</source>
        <translation>Open Media Files</translation>
    </message>
    <message>
        <source>This file cannot be verified here: no trusted certificate was found beside the player.</source>
        <translation>This file cannot be verified here: no trusted certificate was found beside the player.</translation>
    </message>
    <message>
        <source>The file could not be read for verification.</source>
        <translation>The file could not be read for verification.</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>All Devices</translation>
    </message>
    <message>
        <source>All Events</source>
        <translation>All Events</translation>
    </message>
    <message>
        <source>Don&apos;t ask again.</source>
        <translation>Don&apos;t ask again.</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Export video</source>
        <translation>Export video</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>All cameras</source>
        <translation>All cameras</translation>
    </message>
    <message>
        <source>Cameras on layout</source>
        <translation>Cameras on layout</translation>
    </message>
    <message>
        <source>Selected camera</source>
        <translation>Selected camera</translation>
    </message>
    <message>
        <source>Any time</source>
        <translation>Any time</translation>
    </message>
    <message>
        <source>Last day</source>
        <translation>Last day</translation>
    </message>
    <message>
        <source>Last 7 days</source>
        <translation>Last 7 days</translation>
    </message>
    <message>
        <source>Last 30 days</source>
        <translation>Last 30 days</translation>
    </message>
    <message>
        <source>Selected on timeline</source>
        <translation>Selected on timeline</translation>
    </message>
    <message>
        <source>Event Type</source>
        <translation>Event Type</translation>
    </message>
    <message>
        <source>eventSearch</source>
        <translation>Event Search</translation>
    </message>
    <message>
        <source>clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Latest</source>
        <translation>Latest</translation>
    </message>
    <message>
        <source>Need to update</source>
        <translation>Need to update</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Time zone</source>
        <translation>Time zone</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Connection type</source>
        <translation>Connection type</translation>
    </message>
    <message>
        <source>MAC address</source>
        <translation>MAC address</translation>
    </message>
    <message>
        <source>Dual recording</source>
        <translation>Dual recording</translation>
    </message>
    <message>
        <source>On</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Recording period</source>
        <translation>Recording period</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>Health monitoring</source>
        <translation>Health monitoring</translation>
    </message>
    <message>
        <source>Health overview</source>
        <translation>Health overview</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Disk</source>
        <translation>Disk</translation>
    </message>
    <message>
        <source>Network(NVR)</source>
        <translation>Network(NVR)</translation>
    </message>
    <message>
        <source>Network(Camera)</source>
        <translation>Network(Camera)</translation>
    </message>
    <message>
        <source>Update(NVR)</source>
        <translation>Update(NVR)</translation>
    </message>
    <message>
        <source>Update(Camera)</source>
        <translation>Update(Camera)</translation>
    </message>
    <message>
        <source>Device information</source>
        <translation>Device information</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>From</source>
        <translation>From</translation>
    </message>
    <message>
        <source>To</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Digital signature</source>
        <translation>Digital signature</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation>Canceled</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Masking</source>
        <translation>Masking</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Tracking failed. Place the mask again.</source>
        <translation>Tracking failed. Place the mask again.</translation>
    </message>
    <message>
        <source>New mask</source>
        <translation>New mask</translation>
    </message>
    <message>
        <source>Fixed</source>
        <translation>Fixed</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Mosaic</source>
        <translation>Mosaic</translation>
    </message>
    <message>
        <source>Solid</source>
        <translation>Solid</translation>
    </message>
    <message>
        <source>Inside</source>
        <translation>Inside</translation>
    </message>
    <message>
        <source>Outside</source>
        <translation>Outside</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Stop every export?</source>
        <translation>Stop every export?</translation>
    </message>
    <message>
        <source>Stop this export?</source>
        <translation>Stop this export?</translation>
    </message>
    <message>
        <source>Edit shortcuts</source>
        <translation>Edit shortcuts</translation>
    </message>
    <message>
        <source>Events and bookmarks</source>
        <translation>Events and bookmarks</translation>
    </message>
    <message>
        <source>There are devices that could not be registered.</source>
        <translation>There are devices that could not be registered.</translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation>Dashboard</translation>
    </message>
    <message>
        <source>Recorder</source>
        <translation>Recorder</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Power error</source>
        <translation>Power error</translation>
    </message>
    <message>
        <source>Connection error</source>
        <translation>Connection error</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Event Search</source>
        <translation>Event Search</translation>
    </message>
    <message>
        <source>AI search</source>
        <translation>AI search</translation>
    </message>
    <message>
        <source>Smart search</source>
        <translation>Smart search</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>channels</source>
        <translation>channels</translation>
    </message>
    <message>
        <source>Date &amp; Time</source>
        <translation>Date &amp; Time</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>reset</translation>
    </message>
    <message>
        <source>Text search</source>
        <translation>Text search</translation>
    </message>
    <message>
        <source>View BestShot</source>
        <translation>View BestShot</translation>
    </message>
    <message>
        <source>saveBestShotImageFile</source>
        <translation>Save the BestShot image file</translation>
    </message>
    <message>
        <source>View list</source>
        <translation>View list</translation>
    </message>
    <message>
        <source>View flags</source>
        <translation>View flags</translation>
    </message>
    <message>
        <source>View Text</source>
        <translation>View Text</translation>
    </message>
    <message>
        <source>There are no search results.</source>
        <translation>There are no search results.</translation>
    </message>
    <message>
        <source>Please set search period in the timeline.</source>
        <translation>Please set search period in the timeline.</translation>
    </message>
    <message>
        <source>Please set at least one virtual line or virtual area.</source>
        <translation>Please set at least one virtual line or virtual area.</translation>
    </message>
    <message>
        <source>No data</source>
        <translation>No data</translation>
    </message>
    <message>
        <source>No metadata found for smart search at chosen time. Unable to peform smart search</source>
        <translation>No metadata found for smart search at chosen time. Unable to peform smart search</translation>
    </message>
    <message>
        <source>Motion detection</source>
        <translation>Motion detection</translation>
    </message>
    <message>
        <source>Crossing</source>
        <translation>Crossing</translation>
    </message>
    <message>
        <source>Etc.</source>
        <translation>Etc.</translation>
    </message>
    <message>
        <source>results</source>
        <translation>results</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Keyword</source>
        <translation>Keyword</translation>
    </message>
    <message>
        <source>Please input keyword.</source>
        <translation>Please input keyword.</translation>
    </message>
    <message>
        <source>Match with case sensitivity</source>
        <translation>Match with case sensitivity</translation>
    </message>
    <message>
        <source>Match whole words</source>
        <translation>Match whole words</translation>
    </message>
    <message>
        <source>Add Bookmark</source>
        <translation>Add Bookmark</translation>
    </message>
    <message>
        <source>Auto register</source>
        <translation>Auto register</translation>
    </message>
    <message>
        <source>Please check Id and Password.</source>
        <translation>Please check Id and Password.</translation>
    </message>
    <message>
        <source>Save Layout As..</source>
        <translation>Save layout as…</translation>
    </message>
    <message>
        <source>Please select device.</source>
        <translation>Please select device.</translation>
    </message>
    <message>
        <source>The password doesn&apos;t follow the rules.</source>
        <translation>The password doesn&apos;t follow the rules.</translation>
    </message>
    <message>
        <source>Current password</source>
        <translation>Current password</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Please check password.</source>
        <translation>Please check password.</translation>
    </message>
    <message>
        <source>Only devices that support encryption are supported.</source>
        <translation>Only devices that support encryption are supported.</translation>
    </message>
    <message>
        <source>Please select file path.</source>
        <translation>Please select file path.</translation>
    </message>
    <message>
        <source>Apply to same model</source>
        <translation>Apply to same model</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Upload files</source>
        <translation>Upload files</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>Firmware update in progress.</source>
        <translation>Firmware update in progress.</translation>
    </message>
    <message>
        <source>Do you want to suspend the firmware upgrade?</source>
        <translation>Do you want to suspend the firmware upgrade?</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Web Viewer</source>
        <translation>Web Viewer</translation>
    </message>
    <message>
        <source>Please check the URL.</source>
        <translation>Please check the URL.</translation>
    </message>
    <message>
        <source>The device&apos;s certificate is not trusted: </source>
        <translation>The device&apos;s certificate is not trusted: </translation>
    </message>
    <message>
        <source>Accept certificate</source>
        <translation>Accept certificate</translation>
    </message>
    <message>
        <source>Firmware update</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>Password change</source>
        <translation>Password change</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>Roll Angle</source>
        <translation>Roll Angle</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Schedule</translation>
    </message>
    <message>
        <source>Audit log</source>
        <translation>Audit log</translation>
    </message>
    <message>
        <source>Event log</source>
        <translation>Event log</translation>
    </message>
    <message>
        <source>System log</source>
        <translation>System log</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>Extend the period</source>
        <translation>Extend the period</translation>
    </message>
    <message>
        <source>CPU</source>
        <translation>CPU</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Memory</translation>
    </message>
    <message>
        <source>nameCannotBlank</source>
        <translation>The name cannot be blank.</translation>
    </message>
    <message>
        <source>bookmark</source>
        <translation>Bookmark</translation>
    </message>
    <message>
        <source>thumbnail</source>
        <translation>Thumbnail</translation>
    </message>
    <message>
        <source>multiTimeline</source>
        <translation>Multi-channel timeline</translation>
    </message>
    <message>
        <source>filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>calendar</source>
        <translation>Calendar</translation>
    </message>
    <message>
        <source>linkedMode</source>
        <translation>Linked playback</translation>
    </message>
    <message>
        <source>playback</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>loginLocked</source>
        <translation>Too many failed attempts. Try again later.</translation>
    </message>
    <message>
        <source>invalidPassword</source>
        <translation>The password is not correct.</translation>
    </message>
    <message>
        <source>id_</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>doNotAskAgain</source>
        <translation>Do not ask again</translation>
    </message>
    <message>
        <source>No media file folder is set.</source>
        <translation>No media file folder is set.</translation>
    </message>
    <message>
        <source>The folder is chosen after OK.</source>
        <translation>The folder is chosen after OK.</translation>
    </message>
    <message>
        <source>unsupported</source>
        <translation>Not supported</translation>
    </message>
    <message>
        <source>hideTimeline</source>
        <translation>Hide timeline</translation>
    </message>
    <message>
        <source>showTimeline</source>
        <translation>Show timeline</translation>
    </message>
    <message>
        <source>deleteBookmarkConfirm</source>
        <translation>Delete this bookmark?</translation>
    </message>
    <message>
        <source>all</source>
        <translation>All</translation>
    </message>
    <message>
        <source>playFilteredSection</source>
        <translation>Play filtered sections only</translation>
    </message>
    <message>
        <source>All mask settings will be deleted after close video.</source>
        <translation>All mask settings will be deleted after close video.</translation>
    </message>
    <message>
        <source>Do you wish to continue?</source>
        <translation>Do you wish to continue?</translation>
    </message>
    <message>
        <source>Open Media Files</source>
        <translation>Open Media Files</translation>
    </message>
    <message>
        <source>Drag to draw a line, or click its two ends.</source>
        <translation>Drag to draw a line, or click its two ends.</translation>
    </message>
    <message>
        <source>Drag to draw an area, or click its four corners.</source>
        <translation>Drag to draw an area, or click its four corners.</translation>
    </message>
    <message>
        <source>Drag to draw an excluded area, or click its four corners.</source>
        <translation>Drag to draw an excluded area, or click its four corners.</translation>
    </message>
    <message>
        <source>Drawing is off: choose a tool to draw.</source>
        <translation>Drawing is off: choose a tool to draw.</translation>
    </message>
    <message>
        <source>maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Audio out is already use.</source>
        <translation>Audio out is already use.</translation>
    </message>
    <message>
        <source>The microphone device is not available.</source>
        <translation>The microphone device is not available.</translation>
    </message>
    <message>
        <source>System Menu Used</source>
        <translation>The device&apos;s setup menu is in use.</translation>
    </message>
    <message>
        <source>Snapshot saved.</source>
        <translation>Snapshot saved.</translation>
    </message>
    <message>
        <source>The snapshot could not be saved.</source>
        <translation>The snapshot could not be saved.</translation>
    </message>
    <message>
        <source>Save Layout</source>
        <translation>Save layout</translation>
    </message>
    <message>
        <source>Layout</source>
        <translation>Layout</translation>
    </message>
    <message>
        <source>Supported Video files</source>
        <translation>Supported Video files</translation>
    </message>
    <message>
        <source>Video files</source>
        <translation>Video files</translation>
    </message>
    <message>
        <source>Image files</source>
        <translation>Image files</translation>
    </message>
    <message>
        <source>Verification finished.</source>
        <translation>Verification finished.</translation>
    </message>
    <message>
        <source>Corvane Player</source>
        <translation>Corvane Player</translation>
    </message>
    <message>
        <source>Media file folder</source>
        <translation>Media file folder</translation>
    </message>
    <message>
        <source>Media Files</source>
        <translation>Media Files</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Remove all video</source>
        <translation>Remove all video</translation>
    </message>
    <message>
        <source>Channel Name</source>
        <translation>Channel Name</translation>
    </message>
    <message>
        <source>Video Status</source>
        <translation>Video Status</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Use H/W acceleration</source>
        <translation>Use H/W acceleration</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Opensource license</source>
        <translation>Opensource license</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Verify digital signature</source>
        <translation>Verify digital signature</translation>
    </message>
    <message>
        <source>Add Device</source>
        <translation>Add Device</translation>
    </message>
    <message>
        <source>Priority alarm</source>
        <translation>Priority alarm</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>Open in new window</source>
        <translation>Open in new window</translation>
    </message>
    <message>
        <source>moveTo</source>
        <translation>Move to</translation>
    </message>
    <message>
        <source>ungroup</source>
        <translation>Ungroup</translation>
    </message>
    <message>
        <source>Camera settings</source>
        <translation>Camera settings</translation>
    </message>
    <message>
        <source>exportVideo</source>
        <translation>Export video</translation>
    </message>
    <message>
        <source>connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Add web page</source>
        <translation>Add web page</translation>
    </message>
    <message>
        <source>Initial password</source>
        <translation>Initial password</translation>
    </message>
    <message>
        <source>nvrSettings</source>
        <translation>Recorder settings</translation>
    </message>
    <message>
        <source>eventLog</source>
        <translation>Event log</translation>
    </message>
    <message>
        <source>Use as background</source>
        <translation>Use as background</translation>
    </message>
    <message>
        <source>Verify all</source>
        <translation>Verify all</translation>
    </message>
    <message>
        <source>New layout</source>
        <translation>New layout</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>Lock</translation>
    </message>
    <message>
        <source>New sequence</source>
        <translation>New sequence</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Please set up your E-mail before using it.</source>
        <translation>Please set up your E-mail before using it.</translation>
    </message>
    <message>
        <source>The system restarts</source>
        <translation>The system restarts</translation>
    </message>
    <message>
        <source>Local settings changed</source>
        <translation>Local settings changed</translation>
    </message>
    <message>
        <source>New user group</source>
        <translation>New user group</translation>
    </message>
    <message>
        <source>Duplicated name</source>
        <translation>Duplicated name</translation>
    </message>
    <message>
        <source>The server URL must not hold a user name or password.</source>
        <translation>The server URL must not hold a user name or password.</translation>
    </message>
    <message>
        <source>The server URL must begin with ldap:// or ldaps://.</source>
        <translation>The server URL must begin with ldap:// or ldaps://.</translation>
    </message>
    <message>
        <source>Please check the Server URL.</source>
        <translation>Please check the Server URL.</translation>
    </message>
    <message>
        <source>Data cannot be saved</source>
        <translation>Data cannot be saved</translation>
    </message>
    <message>
        <source>The program cannot save its data (logs, audit entries or settings). Check that the data folder can be written and that the disk has free space.</source>
        <translation>The program cannot save its data (logs, audit entries or settings). Check that the data folder can be written and that the disk has free space.</translation>
    </message>
    <message>
        <source>The settings file %1 is damaged. The settings it held are lost and start anew.</source>
        <translation>The settings file %1 is damaged. The settings it held are lost and start anew.</translation>
    </message>
    <message>
        <source>The settings file %1 is damaged and was kept as %2. The settings it held are lost and start anew.</source>
        <translation>The settings file %1 is damaged and was kept as %2. The settings it held are lost and start anew.</translation>
    </message>
    <message>
        <source>The settings file %1 is empty. The settings start anew.</source>
        <translation>The settings file %1 is empty. The settings start anew.</translation>
    </message>
    <message>
        <source>The data file cannot be opened: %1</source>
        <translation>The data file cannot be opened: %1</translation>
    </message>
    <message>
        <source>New tab</source>
        <translation>New tab</translation>
    </message>
    <message>
        <source>New window</source>
        <translation>New window</translation>
    </message>
    <message>
        <source>Close all but this</source>
        <translation>Close other tabs</translation>
    </message>
    <message>
        <source>Overlapped</source>
        <translation>Overlapped</translation>
    </message>
    <message>
        <source>overlappedData</source>
        <translation>Overlapped data</translation>
    </message>
    <message>
        <source>clearSelection</source>
        <translation>Clear selection</translation>
    </message>
    <message>
        <source>zoomToSelection</source>
        <translation>Zoom to selection</translation>
    </message>
    <message>
        <source>addBookmark</source>
        <translation>Add Bookmark</translation>
    </message>
    <message>
        <source>edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Shared layout can not be edited.</source>
        <translation>Shared layout can not be edited.</translation>
    </message>
    <message>
        <source>Layout is locked.</source>
        <translation>Layout is locked.</translation>
    </message>
    <message>
        <source>A maximum of 64 videos can be added on a layout.</source>
        <translation>A maximum of 64 videos can be added on a layout.</translation>
    </message>
    <message>
        <source>A maximum of 8 webpages can be added on a layout.</source>
        <translation>A maximum of 8 webpages can be added on a layout.</translation>
    </message>
    <message>
        <source>Enter the name.</source>
        <translation>Enter the name.</translation>
    </message>
    <message>
        <source>Auto Fit</source>
        <translation>Auto Fit</translation>
    </message>
    <message>
        <source>Video Fill Mode</source>
        <translation>Video Fill Mode</translation>
    </message>
    <message>
        <source>Stretch</source>
        <translation>Stretch</translation>
    </message>
    <message>
        <source>Preserve Aspect Ratio</source>
        <translation>Preserve Aspect Ratio</translation>
    </message>
    <message>
        <source>Video Profile</source>
        <translation>Video Profile</translation>
    </message>
    <message>
        <source>Primary profile</source>
        <translation>Primary profile</translation>
    </message>
    <message>
        <source>Secondary profile</source>
        <translation>Secondary profile</translation>
    </message>
    <message>
        <source>Cell Aspect Ratio</source>
        <translation>Cell Aspect Ratio</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Snapshot</translation>
    </message>
    <message>
        <source>Local Recording</source>
        <translation>Local Recording</translation>
    </message>
    <message>
        <source>Talk</source>
        <translation>Talk</translation>
    </message>
    <message>
        <source>Open in New Tab</source>
        <translation>Open in New Tab</translation>
    </message>
    <message>
        <source>Open in New Window</source>
        <translation>Open in New Window</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>Fisheye Dewarp</source>
        <translation>Fisheye Dewarp</translation>
    </message>
    <message>
        <source>Fisheye View</source>
        <translation>Fisheye View</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Single</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>Quad</source>
        <translation>Quad</translation>
    </message>
    <message>
        <source>Panorama</source>
        <translation>Panorama</translation>
    </message>
    <message>
        <source>Fisheye PTZ</source>
        <translation>Fisheye PTZ</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>Camera Setup</source>
        <translation>Camera Setup</translation>
    </message>
    <message>
        <source>Webpage Setting</source>
        <translation>Webpage Setting</translation>
    </message>
    <message>
        <source>The server address or port is not valid.</source>
        <translation>The server address or port is not valid.</translation>
    </message>
    <message>
        <source>The server cannot be reached at this address and port.</source>
        <translation>The server cannot be reached at this address and port.</translation>
    </message>
    <message>
        <source>The server did not answer in time.</source>
        <translation>The server did not answer in time.</translation>
    </message>
    <message>
        <source>The server answers without encryption (a plain SMTP relay or a STARTTLS port): the server must use TLS from the start (SMTPS).</source>
        <translation>The server answers without encryption (a plain SMTP relay or a STARTTLS port): the server must use TLS from the start (SMTPS).</translation>
    </message>
    <message>
        <source>The server&apos;s certificate is not trusted: its authority must be in the system&apos;s or in the program&apos;s trusted CA file.</source>
        <translation>The server&apos;s certificate is not trusted: its authority must be in the system&apos;s or in the program&apos;s trusted CA file.</translation>
    </message>
    <message>
        <source>The encrypted connection to the server failed.</source>
        <translation>The encrypted connection to the server failed.</translation>
    </message>
    <message>
        <source>The server refused the ID or the password.</source>
        <translation>The server refused the ID or the password.</translation>
    </message>
    <message>
        <source>The server offers no login.</source>
        <translation>The server offers no login.</translation>
    </message>
    <message>
        <source>The server refused the sender, the recipient or the message.</source>
        <translation>The server refused the sender, the recipient or the message.</translation>
    </message>
    <message>
        <source>The sending was stopped.</source>
        <translation>The sending was stopped.</translation>
    </message>
    <message>
        <source>The server could not be used.</source>
        <translation>The server could not be used.</translation>
    </message>
    <message>
        <source>A name cannot hold a null character or begin with a byte order mark (U+FEFF).</source>
        <translation>A name cannot hold a null character or begin with a byte order mark (U+FEFF).</translation>
    </message>
    <message>
        <source> user found</source>
        <translation> user found</translation>
    </message>
    <message>
        <source>Add User</source>
        <translation>Add User</translation>
    </message>
    <message>
        <source>Add event rule</source>
        <translation>Add event rule</translation>
    </message>
    <message>
        <source>Add user group</source>
        <translation>Add user group</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Address Type</source>
        <translation>Address Type</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Admin DN</source>
        <translation>Admin DN</translation>
    </message>
    <message>
        <source>After the download is complete, Corvane Viewer restarts</source>
        <translation>After the download is complete, Corvane Viewer restarts</translation>
    </message>
    <message>
        <source>Age</source>
        <translation>Age</translation>
    </message>
    <message>
        <source>All permission</source>
        <translation>All permission</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the selected event rule?</source>
        <translation>Are you sure you want to delete the selected event rule?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the selected event schedule?</source>
        <translation>Are you sure you want to delete the selected event schedule?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the selected user group?</source>
        <translation>Are you sure you want to delete the selected user group?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the selected user?</source>
        <translation>Are you sure you want to delete the selected user?</translation>
    </message>
    <message>
        <source>Audio Codec</source>
        <translation>Audio Codec</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation>Authentication</translation>
    </message>
    <message>
        <source>Auto run when OS start</source>
        <translation>Auto run when OS start</translation>
    </message>
    <message>
        <source>Bag</source>
        <translation>Bag</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>Buffering</source>
        <translation>Buffering</translation>
    </message>
    <message>
        <source>Camera disconnected</source>
        <translation>Camera disconnected</translation>
    </message>
    <message>
        <source>Can not open the video file.</source>
        <translation>Can not open the video file.</translation>
    </message>
    <message>
        <source>Car (Sedan/SUV/Van)</source>
        <translation>Car (Sedan/SUV/Van)</translation>
    </message>
    <message>
        <source>Ceiling</source>
        <translation>Ceiling</translation>
    </message>
    <message>
        <source>Certificate</source>
        <translation>Certificate</translation>
    </message>
    <message>
        <source>Change the name to the device&apos;s name?</source>
        <translation>Change the name to the device&apos;s name?</translation>
    </message>
    <message>
        <source>Changing LDAP server URL will result in removing for all LDAP fetched users in Corvane Viewer&apos;s user list.</source>
        <translation>Changing LDAP server URL will result in removing for all LDAP fetched users in Corvane Viewer&apos;s user list.</translation>
    </message>
    <message>
        <source>Channel %1</source>
        <translation>Channel (%1)</translation>
    </message>
    <message>
        <source>Fan %1</source>
        <translation>Fan (%1)</translation>
    </message>
    <message>
        <source>HDD %1</source>
        <translation>HDD (%1)</translation>
    </message>
    <message>
        <source>SD card %1</source>
        <translation>SD card (%1)</translation>
    </message>
    <message>
        <source>NAS %1</source>
        <translation>NAS (%1)</translation>
    </message>
    <message>
        <source>RAID Array %1</source>
        <translation>RAID array (%1)</translation>
    </message>
    <message>
        <source>Alarm input %1</source>
        <translation>Alarm input (%1)</translation>
    </message>
    <message>
        <source>Channel Number</source>
        <translation>Channel Number</translation>
    </message>
    <message>
        <source>Clothing</source>
        <translation>Clothing</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>Connected Type</source>
        <translation>Connected Type</translation>
    </message>
    <message>
        <source>Connection is successful</source>
        <translation>Connection is successful</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Continious</source>
        <translation>Continuous</translation>
    </message>
    <message>
        <source>Controller connected</source>
        <translation>Controller connected</translation>
    </message>
    <message>
        <source>Current version</source>
        <translation>Current version</translation>
    </message>
    <message>
        <source>DTLS</source>
        <translation>DTLS</translation>
    </message>
    <message>
        <source>Delete the selected devices?</source>
        <translation>Delete the selected devices?</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>Delivery interval</source>
        <translation>Delivery interval</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Device ID</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>Device List</source>
        <translation>Device List</translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation>Device Name</translation>
    </message>
    <message>
        <source>Device setup</source>
        <translation>Device setup</translation>
    </message>
    <message>
        <source>Dewarping</source>
        <translation>Dewarping</translation>
    </message>
    <message>
        <source>Do not ask again</source>
        <translation>Do not ask again</translation>
    </message>
    <message>
        <source>Do you want to change language? After change language, the program will restart.</source>
        <translation>Do you want to change language? After change language, the program will restart.</translation>
    </message>
    <message>
        <source>Do you want to reset it? After reset, the program resumes.</source>
        <translation>Do you want to reset it? After reset, the program resumes.</translation>
    </message>
    <message>
        <source>Duplicate ID is not allowed.</source>
        <translation>Duplicate ID is not allowed.</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Enable Controller</source>
        <translation>Enable Controller</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Enable</translation>
    </message>
    <message>
        <source>Event schedule</source>
        <translation>Event schedule</translation>
    </message>
    <message>
        <source>Event setup</source>
        <translation>Event setup</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Event</translation>
    </message>
    <message>
        <source>EventRules</source>
        <translation>Event rules</translation>
    </message>
    <message>
        <source>Exceeded number of playback users</source>
        <translation>Exceeded number of playback users</translation>
    </message>
    <message>
        <source>Fisheye Camera</source>
        <translation>Fisheye Camera</translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation>Frame rate</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>Gender</source>
        <translation>Gender</translation>
    </message>
    <message>
        <source>Glasses</source>
        <translation>Glasses</translation>
    </message>
    <message>
        <source>Ground</source>
        <translation>Ground</translation>
    </message>
    <message>
        <source>ID Already Exists</source>
        <translation>ID Already Exists</translation>
    </message>
    <message>
        <source>ID founded</source>
        <translation>ID founded</translation>
    </message>
    <message>
        <source>IP Type</source>
        <translation>IP Type</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>If you are using with LDAP ID now, you have to use new registered ID from next login.</source>
        <translation>If you are using with LDAP ID now, you have to use new registered ID from next login.</translation>
    </message>
    <message>
        <source>Input ID</source>
        <translation>Input ID</translation>
    </message>
    <message>
        <source>Input the text you want to search for and press enter.</source>
        <translation>Input the text you want to search for and press enter.</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Ip Configuration</source>
        <translation>Ip Configuration</translation>
    </message>
    <message>
        <source>LPR</source>
        <translation>LPR</translation>
    </message>
    <message>
        <source>Latest version</source>
        <translation>Latest version</translation>
    </message>
    <message>
        <source>License plate </source>
        <translation>License plate </translation>
    </message>
    <message>
        <source>Live Video Loss</source>
        <translation>Live Video Loss</translation>
    </message>
    <message>
        <source>Live buffer</source>
        <translation>Live buffer</translation>
    </message>
    <message>
        <source>Local Settings</source>
        <translation>Local Settings</translation>
    </message>
    <message>
        <source>Local recording folder</source>
        <translation>Local recording folder</translation>
    </message>
    <message>
        <source>Local recording format</source>
        <translation>Local recording format</translation>
    </message>
    <message>
        <source>Local recording time</source>
        <translation>Local recording time</translation>
    </message>
    <message>
        <source>Local recording</source>
        <translation>Local recording</translation>
    </message>
    <message>
        <source>Log detail</source>
        <translation>Log detail</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>MAC Address</source>
        <translation>MAC Address</translation>
    </message>
    <message>
        <source>Maintenance</source>
        <translation>Maintenance</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Mask</translation>
    </message>
    <message>
        <source>Media session disconnected</source>
        <translation>Media session disconnected</translation>
    </message>
    <message>
        <source>Mic</source>
        <translation>Mic</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Mount</source>
        <translation>Mount</translation>
    </message>
    <message>
        <source>Name from device</source>
        <translation>Name from device</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>No Recording Video</source>
        <translation>No Recording Video</translation>
    </message>
    <message>
        <source>No bag</source>
        <translation>No bag</translation>
    </message>
    <message>
        <source>No glasses</source>
        <translation>No glasses</translation>
    </message>
    <message>
        <source>No mask</source>
        <translation>No mask</translation>
    </message>
    <message>
        <source>No permission</source>
        <translation>No permission</translation>
    </message>
    <message>
        <source>Object Type</source>
        <translation>Object Type</translation>
    </message>
    <message>
        <source>Object properties</source>
        <translation>Object properties</translation>
    </message>
    <message>
        <source>Off(Performance first)</source>
        <translation>Off(Performance first)</translation>
    </message>
    <message>
        <source>On(Security first)</source>
        <translation>On(Security first)</translation>
    </message>
    <message>
        <source>Only the supported functions on the selected device are enabled.</source>
        <translation>Only the supported functions on the selected device are enabled.</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Password sent without encryption</source>
        <translation>Password sent without encryption</translation>
    </message>
    <message>
        <source>Permission</source>
        <translation>Permission</translation>
    </message>
    <message>
        <source>Playback</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>Please choose a file</source>
        <translation>Please choose a file</translation>
    </message>
    <message>
        <source>Please input user group name.</source>
        <translation>Please input user group name.</translation>
    </message>
    <message>
        <source>Please select a user group.</source>
        <translation>Please select a user group.</translation>
    </message>
    <message>
        <source>Please select initial password device.</source>
        <translation>Please select initial password device.</translation>
    </message>
    <message>
        <source>Primary Profile</source>
        <translation>Primary Profile</translation>
    </message>
    <message>
        <source>Product ID</source>
        <translation>Product ID</translation>
    </message>
    <message>
        <source>Ptz control</source>
        <translation>Ptz control</translation>
    </message>
    <message>
        <source>Register completed</source>
        <translation>Register completed</translation>
    </message>
    <message>
        <source>Register failed</source>
        <translation>Register failed</translation>
    </message>
    <message>
        <source>Registering</source>
        <translation>Registering</translation>
    </message>
    <message>
        <source>Resources</source>
        <translation>Resources</translation>
    </message>
    <message>
        <source>Result : </source>
        <translation>Result : </translation>
    </message>
    <message>
        <source>Rule name</source>
        <translation>Rule name</translation>
    </message>
    <message>
        <source>Same name schedule Exists. Use another name.</source>
        <translation>Same name schedule Exists. Use another name.</translation>
    </message>
    <message>
        <source>Schedule name</source>
        <translation>Schedule name</translation>
    </message>
    <message>
        <source>Search Failed</source>
        <translation>Search Failed</translation>
    </message>
    <message>
        <source>Search base</source>
        <translation>Search base</translation>
    </message>
    <message>
        <source>Search filter</source>
        <translation>Search filter</translation>
    </message>
    <message>
        <source>Secondary Profile</source>
        <translation>Secondary Profile</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Seconds</translation>
    </message>
    <message>
        <source>Select a user group</source>
        <translation>Select a user group</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Sender</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>Sending test</source>
        <translation>Sending test</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Server URL</source>
        <translation>Server URL</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Server address</translation>
    </message>
    <message>
        <source>Shortcut</source>
        <translation>Shortcut</translation>
    </message>
    <message>
        <source>Show all notifications</source>
        <translation>Show all notifications</translation>
    </message>
    <message>
        <source>Skip these devices</source>
        <translation>Skip these devices</translation>
    </message>
    <message>
        <source>Software upgrade is tried</source>
        <translation>Software upgrade is tried</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Streaming Protocol</source>
        <translation>Streaming Protocol</translation>
    </message>
    <message>
        <source>Subnet mask</source>
        <translation>Subnet mask</translation>
    </message>
    <message>
        <source>System setup</source>
        <translation>System setup</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceDisconnectedByService.Message</source>
        <translation>Disconnected by the user.</translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceDisconnectedWithError</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceDisconnectedWithError.Message</source>
        <translation>The P2P connection has switched to relay mode.
Video may be slower while it is relayed.
To connect directly, we recommend:
1. Enable the UPnP quick-connect setting in the recorder&apos;s DDNS and P2P network settings.
2. If that is not possible, set up port forwarding on the network switch and connect with DDNS.</translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceDisconnectedWithRestriction.Message</source>
        <translation>Video monitoring has stopped due to network instability.</translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceDisconnectedWithUnauthorized.Message</source>
        <translation>There was a problem with your device credentials. Please check the device credentials.</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>The device account was deleted.</source>
        <translation>The device account has been deleted.</translation>
    </message>
    <message>
        <source>The download could not be completed. Please try again later.</source>
        <translation>The download could not be completed. Please try again later.</translation>
    </message>
    <message>
        <source>The e-mail to %1 through %2 was not sent. %3</source>
        <translation>The e-mail to %1 through %2 was not sent. %3</translation>
    </message>
    <message>
        <source>The new version was downloaded. Install it from this file:</source>
        <translation>The new version was downloaded. Install it from this file:</translation>
    </message>
    <message>
        <source>There are %1 devices that require initial password setting.</source>
        <translation>There are %1 devices that require initial password setting.</translation>
    </message>
    <message>
        <source>There are %1 devices with conflict IPs</source>
        <translation>There are %1 devices with conflict IPs</translation>
    </message>
    <message>
        <source>These devices cannot encrypt the password. It will be sent over the network as plain text.</source>
        <translation>These devices cannot encrypt the password. It will be sent over the network as plain text.</translation>
    </message>
    <message>
        <source>This ID is already in use. Do you want to overwrite user information? </source>
        <translation>This ID is already in use. Do you want to overwrite user information? </translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Upload files (*.mbk)</source>
        <translation>Upload files (*.mbk)</translation>
    </message>
    <message>
        <source>Use</source>
        <translation>Use</translation>
    </message>
    <message>
        <source>User List</source>
        <translation>User List</translation>
    </message>
    <message>
        <source>User group</source>
        <translation>User group</translation>
    </message>
    <message>
        <source>User login failed.</source>
        <translation>User login failed.</translation>
    </message>
    <message>
        <source>User login. StartTime: %1 , EndTime: %2</source>
        <translation>User login. StartTime: %1 , EndTime: %2</translation>
    </message>
    <message>
        <source>User setup</source>
        <translation>User setup</translation>
    </message>
    <message>
        <source>User</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Verification</source>
        <translation>Verification</translation>
    </message>
    <message>
        <source>Video Codec</source>
        <translation>Video Codec</translation>
    </message>
    <message>
        <source>Wall</source>
        <translation>Wall</translation>
    </message>
    <message>
        <source>You cannot delete an event schedule that is in use. If you want to delete the event schedule, remove the schedule from the event rule that is in use first.</source>
        <translation>You cannot delete an event schedule that is in use. If you want to delete the event schedule, remove the schedule from the event rule that is in use first.</translation>
    </message>
    <message>
        <source>failed. The file is damaged, was not made by this program or names no administrator; nothing was changed.</source>
        <translation>failed. The file is damaged, was not made by this program or names no administrator; nothing was changed.</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>minute</translation>
    </message>
    <message>
        <source>optional</source>
        <translation>optional</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Resource</source>
        <translation>Resource</translation>
    </message>
    <message>
        <source>Shared layout</source>
        <translation>Shared layout</translation>
    </message>
    <message>
        <source>Open layout</source>
        <translation>Open the layout</translation>
    </message>
    <message>
        <source>Alarm output</source>
        <translation>Alarm output</translation>
    </message>
    <message>
        <source>pleaseCheckMacAddress</source>
        <translation>Please check MAC address.</translation>
    </message>
    <message>
        <source>pleaseCheckProductNumber</source>
        <translation>Please check the product number.</translation>
    </message>
    <message>
        <source>DDNS/P2P register</source>
        <translation>DDNS/P2P register</translation>
    </message>
    <message>
        <source>DDNS/SIP register</source>
        <translation>DDNS/SIP register</translation>
    </message>
    <message>
        <source>pleaseCheckIdAndPassword</source>
        <translation>Please check Id and Password.</translation>
    </message>
    <message>
        <source>testing…</source>
        <translation>testing…</translation>
    </message>
    <message>
        <source>Add action</source>
        <translation>Add action</translation>
    </message>
    <message>
        <source>Add event schedule</source>
        <translation>Add event schedule</translation>
    </message>
    <message>
        <source>Add trigger</source>
        <translation>Add trigger</translation>
    </message>
    <message>
        <source>Connect Device.</source>
        <translation>Connect Device.</translation>
    </message>
    <message>
        <source>Delete bookmark</source>
        <translation>Delete bookmark</translation>
    </message>
    <message>
        <source>Disconnect Device.</source>
        <translation>Disconnect Device.</translation>
    </message>
    <message>
        <source>E-mail send fail</source>
        <translation>E-mail send fail</translation>
    </message>
    <message>
        <source>E-mail send success</source>
        <translation>E-mail send success</translation>
    </message>
    <message>
        <source>Edit User</source>
        <translation>Edit User</translation>
    </message>
    <message>
        <source>Edit event rule</source>
        <translation>Edit event rule</translation>
    </message>
    <message>
        <source>Edit event schedule</source>
        <translation>Edit event schedule</translation>
    </message>
    <message>
        <source>Edit user group</source>
        <translation>Edit user group</translation>
    </message>
    <message>
        <source>Event action</source>
        <translation>Event action</translation>
    </message>
    <message>
        <source>Event type</source>
        <translation>Event type</translation>
    </message>
    <message>
        <source>Host connect fail</source>
        <translation>Host connect fail</translation>
    </message>
    <message>
        <source>Host login fail</source>
        <translation>Host login fail</translation>
    </message>
    <message>
        <source>addBookmarkFailed</source>
        <translation>The bookmark could not be added.</translation>
    </message>
    <message>
        <source>maximumBookmarkExceeded</source>
        <translation>The maximum number of bookmarks has been reached.</translation>
    </message>
    <message>
        <source>newWebpage</source>
        <translation>New Webpage</translation>
    </message>
    <message>
        <source>modifyWebpage</source>
        <translation>Modify Webpage</translation>
    </message>
    <message>
        <source>Unrecognized error</source>
        <translation>Unrecognized error</translation>
    </message>
    <message>
        <source>Moved Permanently</source>
        <translation>Moved permanently</translation>
    </message>
    <message>
        <source>Invalid request</source>
        <translation>Invalid request</translation>
    </message>
    <message>
        <source>No response</source>
        <translation>No response</translation>
    </message>
    <message>
        <source>Authentication failed</source>
        <translation>Authentication failed</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>Network error</translation>
    </message>
    <message>
        <source>Not support device</source>
        <translation>The device is not supported.</translation>
    </message>
    <message>
        <source>Account Blocked</source>
        <translation>Account blocked</translation>
    </message>
    <message>
        <source>Management database Error</source>
        <translation>Management database error</translation>
    </message>
    <message>
        <source>Strong Password is required</source>
        <translation>A strong password is required.</translation>
    </message>
    <message>
        <source>User Full</source>
        <translation>No more users can be added.</translation>
    </message>
    <message>
        <source>Permission Denied</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>InCompatible File</source>
        <translation>Incompatible file</translation>
    </message>
    <message>
        <source>UpdateFail</source>
        <translation>Update failed</translation>
    </message>
    <message>
        <source>DDNS Error</source>
        <translation>DDNS error</translation>
    </message>
    <message>
        <source>Failed to connect to Corvane Cloud</source>
        <translation>Failed to connect to Corvane Cloud</translation>
    </message>
    <message>
        <source>Failed to get P2P serverinformation from Corvane Cloud.</source>
        <translation>Failed to get the P2P server information from Corvane Cloud.</translation>
    </message>
    <message>
        <source>Failed to add user to Corvane Cloud</source>
        <translation>Failed to add user to Corvane Cloud</translation>
    </message>
    <message>
        <source>Failed to add device to Corvane Cloud</source>
        <translation>Failed to add device to Corvane Cloud</translation>
    </message>
    <message>
        <source>Failed to connect via P2P</source>
        <translation>Failed to connect via P2P</translation>
    </message>
    <message>
        <source>Backup Service Error</source>
        <translation>failed. No backup file was written.</translation>
    </message>
    <message>
        <source>Restore Service Error</source>
        <translation>failed. The file is damaged, was not made by this program or names no administrator; nothing was changed.</translation>
    </message>
    <message>
        <source>Reset Service Error</source>
        <translation>failed. Nothing was changed.</translation>
    </message>
    <message>
        <source>Device mismatch Error</source>
        <translation>The device does not match.</translation>
    </message>
    <message>
        <source>Already Registered</source>
        <translation>Duplicated device</translation>
    </message>
    <message>
        <source>Fwupdate Media Error</source>
        <translation>Video is not available while the firmware is updated.</translation>
    </message>
    <message>
        <source>Mutual Authentication Error</source>
        <translation>Mutual authentication failed.</translation>
    </message>
    <message>
        <source>Fwupdate canceled</source>
        <translation>Firmware update canceled</translation>
    </message>
    <message>
        <source>ID does not exist.</source>
        <translation>ID does not exist.</translation>
    </message>
    <message>
        <source>Cannot Access Resource</source>
        <translation>The resource cannot be accessed.</translation>
    </message>
    <message>
        <source>MAC address error</source>
        <translation>MAC address error</translation>
    </message>
    <message>
        <source>Product number error</source>
        <translation>Product number error</translation>
    </message>
    <message>
        <source>AlertAlarm</source>
        <translation>Priority alarm</translation>
    </message>
    <message>
        <source>Face recognition</source>
        <translation>Face recognition</translation>
    </message>
    <message>
        <source>FaceRecognition</source>
        <translation>Face recognition</translation>
    </message>
    <message>
        <source>Videoloss.Start</source>
        <translation>Video loss start</translation>
    </message>
    <message>
        <source>Videoloss.End</source>
        <translation>Video loss end</translation>
    </message>
    <message>
        <source>Tracking.Start</source>
        <translation>Auto tracking start</translation>
    </message>
    <message>
        <source>Tracking.End</source>
        <translation>Auto tracking end</translation>
    </message>
    <message>
        <source>DigitalAutoTracking</source>
        <translation>Digital auto tracking</translation>
    </message>
    <message>
        <source>VideoAnalytics.Passing</source>
        <translation>Passing</translation>
    </message>
    <message>
        <source>VideoAnalytics.Intrusion</source>
        <translation>Intrusion</translation>
    </message>
    <message>
        <source>VideoAnalytics.Entering</source>
        <translation>Entering</translation>
    </message>
    <message>
        <source>VideoAnalytics.Exiting</source>
        <translation>Exiting</translation>
    </message>
    <message>
        <source>VideoAnalytics.Appearing</source>
        <translation>Appearing</translation>
    </message>
    <message>
        <source>VideoAnalytics.Disappearing</source>
        <translation>Disappearing</translation>
    </message>
    <message>
        <source>VideoAnalytics.Loitering</source>
        <translation>Loitering</translation>
    </message>
    <message>
        <source>AudioAnalytics.Scream</source>
        <translation>Scream</translation>
    </message>
    <message>
        <source>AudioAnalytics.Gunshot</source>
        <translation>Gunshot</translation>
    </message>
    <message>
        <source>AudioAnalytics.Explosion</source>
        <translation>Explosion</translation>
    </message>
    <message>
        <source>AudioAnalytics.GlassBreak</source>
        <translation>Glass break</translation>
    </message>
    <message>
        <source>ObjectDetection</source>
        <translation>Object detection</translation>
    </message>
    <message>
        <source>ObjectDetection.Person</source>
        <translation>Object detection: Person</translation>
    </message>
    <message>
        <source>ObjectDetection.Face</source>
        <translation>Object detection: Face</translation>
    </message>
    <message>
        <source>ObjectDetection.Vehicle</source>
        <translation>Object detection: Vehicle</translation>
    </message>
    <message>
        <source>ObjectDetection.LicensePlate</source>
        <translation>Object detection: License plate</translation>
    </message>
    <message>
        <source>TemperatureDetection</source>
        <translation>Temperature detection</translation>
    </message>
    <message>
        <source>BodyTemperatureDetection</source>
        <translation>Body temperature detection</translation>
    </message>
    <message>
        <source>TemperatureChangeDetection</source>
        <translation>Temperature change detection</translation>
    </message>
    <message>
        <source>BoxTemperatureDetection</source>
        <translation>Box temperature detection</translation>
    </message>
    <message>
        <source>MaskDetection</source>
        <translation>Mask detection</translation>
    </message>
    <message>
        <source>ShockDetection</source>
        <translation>Shock detection</translation>
    </message>
    <message>
        <source>PTZMotion</source>
        <translation>PTZ motion</translation>
    </message>
    <message>
        <source>Queue</source>
        <translation>Queue</translation>
    </message>
    <message>
        <source>QueueEvent</source>
        <translation>Queue event</translation>
    </message>
    <message>
        <source>NetworkDisconnect</source>
        <translation>Network disconnected</translation>
    </message>
    <message>
        <source>UserInput</source>
        <translation>User input</translation>
    </message>
    <message>
        <source>EmergencyTrigger</source>
        <translation>Emergency trigger</translation>
    </message>
    <message>
        <source>InternalHDDWarmup</source>
        <translation>Internal HDD warm-up</translation>
    </message>
    <message>
        <source>GSensorEvent</source>
        <translation>G-sensor event</translation>
    </message>
    <message>
        <source>DeviceSystemStatus</source>
        <translation>System status</translation>
    </message>
    <message>
        <source>DynamicEvent</source>
        <translation>Other events</translation>
    </message>
    <message>
        <source>Continuous recording</source>
        <translation>Continuous recording</translation>
    </message>
    <message>
        <source>Manual recording</source>
        <translation>Manual recording</translation>
    </message>
    <message>
        <source>BookmarkCategory.Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>BookmarkCategory.Smart</source>
        <translation>Smart search</translation>
    </message>
    <message>
        <source>BookmarkCategory.Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Entering</source>
        <translation>Entering</translation>
    </message>
    <message>
        <source>Exiting</source>
        <translation>Exiting</translation>
    </message>
    <message>
        <source>Passing</source>
        <translation>Crossing</translation>
    </message>
    <message>
        <source>SystemEvent.DualSMPSFail</source>
        <translation>Dual power system failure</translation>
    </message>
    <message>
        <source>SystemEvent.FanError</source>
        <translation>Fan error</translation>
    </message>
    <message>
        <source>SystemEvent.CPUFanError</source>
        <translation>CPU fan error</translation>
    </message>
    <message>
        <source>SystemEvent.FrameFanError</source>
        <translation>Frame fan error</translation>
    </message>
    <message>
        <source>SystemEvent.LeftFanError</source>
        <translation>Left fan error</translation>
    </message>
    <message>
        <source>SystemEvent.RightFanError</source>
        <translation>Right fan error</translation>
    </message>
    <message>
        <source>SystemEvent.HDDFull</source>
        <translation>Disk full</translation>
    </message>
    <message>
        <source>SystemEvent.SDFull</source>
        <translation>SD card full</translation>
    </message>
    <message>
        <source>SDFull</source>
        <translation>SD card full</translation>
    </message>
    <message>
        <source>SystemEvent.NASFull</source>
        <translation>NAS full</translation>
    </message>
    <message>
        <source>SystemEvent.HDDNone</source>
        <translation>No disk</translation>
    </message>
    <message>
        <source>SystemEvent.HDDFail</source>
        <translation>Disk recording error</translation>
    </message>
    <message>
        <source>SystemEvent.SDFail</source>
        <translation>SD card recording error</translation>
    </message>
    <message>
        <source>SDFail</source>
        <translation>SD card recording error</translation>
    </message>
    <message>
        <source>SystemEvent.NASFail</source>
        <translation>NAS recording error</translation>
    </message>
    <message>
        <source>SystemEvent.HDDError</source>
        <translation>Disk error</translation>
    </message>
    <message>
        <source>SystemEvent.RAIDDegrade</source>
        <translation>RAID degraded</translation>
    </message>
    <message>
        <source>SystemEvent.RAIDRebuildStart</source>
        <translation>RAID rebuilding</translation>
    </message>
    <message>
        <source>SystemEvent.RAIDFail</source>
        <translation>RAID error</translation>
    </message>
    <message>
        <source>SystemEvent.iSCSIDisconnect</source>
        <translation>iSCSI disconnected</translation>
    </message>
    <message>
        <source>SystemEvent.NASDisconnect</source>
        <translation>NAS disconnected</translation>
    </message>
    <message>
        <source>SystemEvent.RecordFiltering</source>
        <translation>Allowed bitrate exceeded</translation>
    </message>
    <message>
        <source>SystemEvent.RecordingError</source>
        <translation>Recording error</translation>
    </message>
    <message>
        <source>SystemEvent.CpuOverload</source>
        <translation>CPU overload</translation>
    </message>
    <message>
        <source>SystemEvent.NetTxTrafficOverflow</source>
        <translation>Retransmission overload</translation>
    </message>
    <message>
        <source>SystemEvent.NetCamTrafficOverFlow</source>
        <translation>Network traffic overload</translation>
    </message>
    <message>
        <source>SystemEvent.VPUError</source>
        <translation>VPU error</translation>
    </message>
    <message>
        <source>SystemEvent.MemoryError</source>
        <translation>Memory error</translation>
    </message>
    <message>
        <source>SystemEvent.LowFps</source>
        <translation>Low frame rate</translation>
    </message>
    <message>
        <source>LowFps</source>
        <translation>Low frame rate</translation>
    </message>
    <message>
        <source>SystemEvent.NewFWAvailable</source>
        <translation>Latest firmware available</translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceConnected</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceDisconnectedByService</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceDisconnectedWithUnauthorized</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceDisconnectedWithRestriction</source>
        <translation>Connection finished</translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.FirmwareUpgrade</source>
        <translation>Firmware upgrade</translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.DeviceAccountDeleted</source>
        <translation>Delete device account</translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.EmailSendFailed</source>
        <translation>E-mail send failed</translation>
    </message>
    <message>
        <source>SystemEvent.UpdateSoftware</source>
        <translation>Upgrade Corvane Viewer</translation>
    </message>
    <message>
        <source>SystemEvent.IFrameMode</source>
        <translation>CPU usage increased (play I-frames)</translation>
    </message>
    <message>
        <source>SystemEvent.FullFrameMode</source>
        <translation>CPU usage stabilized (play all frames)</translation>
    </message>
    <message>
        <source>SystemEvent.DevicePasswordExpiry</source>
        <translation>Device password expired</translation>
    </message>
    <message>
        <source>SystemEvent.DataNotSaved</source>
        <translation>Data cannot be saved</translation>
    </message>
    <message>
        <source>User Login</source>
        <translation>User Login</translation>
    </message>
    <message>
        <source>Backup Settings</source>
        <translation>Backup Settings</translation>
    </message>
    <message>
        <source>Restore Settings</source>
        <translation>Restore Settings</translation>
    </message>
    <message>
        <source>Initialize Settings</source>
        <translation>Initialize Settings</translation>
    </message>
    <message>
        <source>Log Settings</source>
        <translation>Log Settings</translation>
    </message>
    <message>
        <source>User Settings</source>
        <translation>User Settings</translation>
    </message>
    <message>
        <source>User Group Settings</source>
        <translation>User Group Settings</translation>
    </message>
    <message>
        <source>Event Rule Settings</source>
        <translation>Event Rule Settings</translation>
    </message>
    <message>
        <source>Schedule Settings</source>
        <translation>Schedule Settings</translation>
    </message>
    <message>
        <source>Device Settings</source>
        <translation>Device Settings</translation>
    </message>
    <message>
        <source>Channel Settings</source>
        <translation>Channel Settings</translation>
    </message>
    <message>
        <source>Device Status</source>
        <translation>Device Status</translation>
    </message>
    <message>
        <source>PTZ Control</source>
        <translation>PTZ Control</translation>
    </message>
    <message>
        <source>Watching Live</source>
        <translation>Watching Live</translation>
    </message>
    <message>
        <source>Watching Playback</source>
        <translation>Watching Playback</translation>
    </message>
    <message>
        <source>Exporting Video</source>
        <translation>Exporting Video</translation>
    </message>
    <message>
        <source>Software upgrade</source>
        <translation>Software upgrade</translation>
    </message>
    <message>
        <source>Software upgrade tried</source>
        <translation>Software upgrade tried</translation>
    </message>
    <message>
        <source>normalRecording</source>
        <translation>Continuous recording</translation>
    </message>
    <message>
        <source>event</source>
        <translation>Event</translation>
    </message>
    <message>
        <source>alarmInput</source>
        <translation>Alarm input</translation>
    </message>
    <message>
        <source>iva</source>
        <translation>Video analytics</translation>
    </message>
    <message>
        <source>motionDetection</source>
        <translation>Motion detection</translation>
    </message>
    <message>
        <source>faceDetection</source>
        <translation>Face detection</translation>
    </message>
    <message>
        <source>tamperingDetection</source>
        <translation>Tampering detection</translation>
    </message>
    <message>
        <source>audioDetection</source>
        <translation>Audio detection</translation>
    </message>
    <message>
        <source>autoTracking</source>
        <translation>Auto tracking</translation>
    </message>
    <message>
        <source>manualRecording</source>
        <translation>Manual recording</translation>
    </message>
    <message>
        <source>defocusDetection</source>
        <translation>Defocus detection</translation>
    </message>
    <message>
        <source>fogDetection</source>
        <translation>Fog detection</translation>
    </message>
    <message>
        <source>soundClassification</source>
        <translation>Sound classification</translation>
    </message>
    <message>
        <source>videoLoss</source>
        <translation>Video loss</translation>
    </message>
    <message>
        <source>objectDetectionVehicle</source>
        <translation>Vehicle</translation>
    </message>
    <message>
        <source>objectDetectionFace</source>
        <translation>Face</translation>
    </message>
    <message>
        <source>objectDetectionPerson</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>faceRecognition</source>
        <translation>Face recognition</translation>
    </message>
    <message>
        <source>objectDetectionLicensePlate</source>
        <translation>License plate</translation>
    </message>
    <message>
        <source>smartSearchPassing</source>
        <translation>Crossing</translation>
    </message>
    <message>
        <source>smartSearchEntering</source>
        <translation>Entering</translation>
    </message>
    <message>
        <source>smartSearchExiting</source>
        <translation>Exiting</translation>
    </message>
    <message>
        <source>Face mask</source>
        <translation>Face mask</translation>
    </message>
    <message>
        <source>No face mask</source>
        <translation>No face mask</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Unlock</translation>
    </message>
    <message>
        <source>InitDevicePassword</source>
        <translation>Initial password required</translation>
    </message>
    <message>
        <source>IpConflict</source>
        <translation>IP conflict</translation>
    </message>
    <message>
        <source>Registered</source>
        <translation>Registered</translation>
    </message>
    <message>
        <source>Please check port.</source>
        <translation>Please check port.</translation>
    </message>
    <message>
        <source>Please check IP address.</source>
        <translation>Please check IP address.</translation>
    </message>
    <message>
        <source>Please check the subnet mask.</source>
        <translation>Please check the subnet mask.</translation>
    </message>
    <message>
        <source>Please check the gateway.</source>
        <translation>Please check the gateway.</translation>
    </message>
    <message>
        <source>Plain password not confirmed</source>
        <translation>Plain password not confirmed</translation>
    </message>
    <message>
        <source>IpChanging</source>
        <translation>Changing IP address</translation>
    </message>
    <message>
        <source>InitDevicePasswordChanging</source>
        <translation>Setting initial password</translation>
    </message>
    <message>
        <source>Please check product ID.</source>
        <translation>Please check product ID.</translation>
    </message>
    <message>
        <source>Please check address.</source>
        <translation>Please check address.</translation>
    </message>
    <message>
        <source>Please check MAC address.</source>
        <translation>Please check MAC address.</translation>
    </message>
    <message>
        <source>Please check the product number.</source>
        <translation>Please check the product number.</translation>
    </message>
    <message>
        <source>Recorder disconnected</source>
        <translation>Recorder disconnected</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Uploading</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>Upgrading</translation>
    </message>
    <message>
        <source>Enter the rule name.</source>
        <translation>Enter the rule name.</translation>
    </message>
    <message>
        <source>Add an event trigger.</source>
        <translation>Add an event trigger.</translation>
    </message>
    <message>
        <source>Please check the sender E-mail address.</source>
        <translation>Please check the sender E-mail address.</translation>
    </message>
    <message>
        <source>Exist schedule name</source>
        <translation>Exist schedule name</translation>
    </message>
    <message>
        <source>Used Schedule</source>
        <translation>Used Schedule</translation>
    </message>
    <message>
        <source>Exist user name</source>
        <translation>Exist user name</translation>
    </message>
    <message>
        <source>markSelectionStart</source>
        <translation>Mark selection start</translation>
    </message>
    <message>
        <source>markSelectionEnd</source>
        <translation>Mark selection end</translation>
    </message>
    <message>
        <source>Not signed</source>
        <translation>Not signed</translation>
    </message>
    <message>
        <source>Delete %1 account.</source>
        <translation>Delete %1 account.</translation>
    </message>
    <message>
        <source>Device Password Expiration</source>
        <translation>Device Password Expiration</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Download failed</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>Layouts</source>
        <translation>Layouts</translation>
    </message>
    <message>
        <source>Password changed on the device, but it could not be saved: </source>
        <translation>Password changed on the device, but it could not be saved: </translation>
    </message>
    <message>
        <source>Please select device</source>
        <translation>Please select device</translation>
    </message>
    <message>
        <source>BestShot</source>
        <translation>BestShot</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>DN</source>
        <translation>DN</translation>
    </message>
    <message>
        <source>Event Trigger</source>
        <translation>Event Trigger</translation>
    </message>
    <message>
        <source>Group Id</source>
        <translation>Group Id</translation>
    </message>
    <message>
        <source>Group name</source>
        <translation>Group name</translation>
    </message>
    <message>
        <source>Is Admin</source>
        <translation>Is Admin</translation>
    </message>
    <message>
        <source>LDAP</source>
        <translation>LDAP</translation>
    </message>
    <message>
        <source>Log Type</source>
        <translation>Log Type</translation>
    </message>
    <message>
        <source>Object Properties</source>
        <translation>Object Properties</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>Pos name</source>
        <translation>Pos name</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>UserGuid</source>
        <translation>User GUID</translation>
    </message>
    <message>
        <source>layout</source>
        <translation>layout</translation>
    </message>
    <message>
        <source>use</source>
        <translation>use</translation>
    </message>
    <message>
        <source>Fan %1</source>
        <translation>Fan (%1)</translation>
    </message>
    <message>
        <source>HDD %1</source>
        <translation>HDD (%1)</translation>
    </message>
    <message>
        <source>SD card %1</source>
        <translation>SD card (%1)</translation>
    </message>
    <message>
        <source>NAS %1</source>
        <translation>NAS (%1)</translation>
    </message>
    <message>
        <source>RAID Array %1</source>
        <translation>RAID array (%1)</translation>
    </message>
    <message>
        <source>Alarm input %1</source>
        <translation>Alarm input (%1)</translation>
    </message>
    <message>
        <source>Rule Name: </source>
        <translation>Rule Name: </translation>
    </message>
    <message>
        <source>Event trigger: </source>
        <translation>Event trigger: </translation>
    </message>
    <message>
        <source>Alarm output</source>
        <translation>Alarm output</translation>
    </message>
    <message>
        <source>Open layout</source>
        <translation>Open the layout</translation>
    </message>
    <message>
        <source>Channel is added.</source>
        <translation>Channel is added.</translation>
    </message>
    <message>
        <source>Channel is deleted.</source>
        <translation>Channel is deleted.</translation>
    </message>
    <message>
        <source>Channel is updated.</source>
        <translation>Channel is updated.</translation>
    </message>
    <message>
        <source>Device is added.</source>
        <translation>Device is added.</translation>
    </message>
    <message>
        <source>Device is deleted.</source>
        <translation>Device is deleted.</translation>
    </message>
    <message>
        <source>Device is updated.</source>
        <translation>Device is updated.</translation>
    </message>
    <message>
        <source>EventRule(%1) is added.</source>
        <translation>EventRule(%1) is added.</translation>
    </message>
    <message>
        <source>EventRule(%1) is deleted.</source>
        <translation>EventRule(%1) is deleted.</translation>
    </message>
    <message>
        <source>EventRule(%1) is updated.</source>
        <translation>EventRule(%1) is updated.</translation>
    </message>
    <message>
        <source>Exported from %1 to %2.</source>
        <translation>Exported from %1 to %2.</translation>
    </message>
    <message>
        <source>PTZcontrol occurred from %1 to %2.</source>
        <translation>PTZcontrol occurred from %1 to %2.</translation>
    </message>
    <message>
        <source>Schedule(%1) is added.</source>
        <translation>Schedule(%1) is added.</translation>
    </message>
    <message>
        <source>Schedule(%1) is deleted.</source>
        <translation>Schedule(%1) is deleted.</translation>
    </message>
    <message>
        <source>Schedule(%1) is updated.</source>
        <translation>Schedule(%1) is updated.</translation>
    </message>
    <message>
        <source>System configuration failed to back up.</source>
        <translation>System configuration failed to back up.</translation>
    </message>
    <message>
        <source>System configuration failed to reset.</source>
        <translation>System configuration failed to reset.</translation>
    </message>
    <message>
        <source>System configuration failed to restore.</source>
        <translation>System configuration failed to restore.</translation>
    </message>
    <message>
        <source>System configuration has been backed up.</source>
        <translation>System configuration has been backed up.</translation>
    </message>
    <message>
        <source>System configuration has been reset.</source>
        <translation>System configuration has been reset.</translation>
    </message>
    <message>
        <source>System configuration has been restored.</source>
        <translation>System configuration has been restored.</translation>
    </message>
    <message>
        <source>User group(%1) is added.</source>
        <translation>User group(%1) is added.</translation>
    </message>
    <message>
        <source>User group(%1) is deleted.</source>
        <translation>User group(%1) is deleted.</translation>
    </message>
    <message>
        <source>User group(%1) is updated.</source>
        <translation>User group(%1) is updated.</translation>
    </message>
    <message>
        <source>User played video from %1 to %2.</source>
        <translation>User played video from %1 to %2.</translation>
    </message>
    <message>
        <source>User watched live video from %1 to %2.</source>
        <translation>User watched live video from %1 to %2.</translation>
    </message>
    <message>
        <source>User(%1) is added.</source>
        <translation>User(%1) is added.</translation>
    </message>
    <message>
        <source>User(%1) is deleted.</source>
        <translation>User(%1) is deleted.</translation>
    </message>
    <message>
        <source>User(%1) is updated.</source>
        <translation>User(%1) is updated.</translation>
    </message>
    <message>
        <source>Recent version</source>
        <translation>Recent version</translation>
    </message>
    <message>
        <source>Person</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>Face</source>
        <translation>Face</translation>
    </message>
    <message>
        <source>Vehicle</source>
        <translation>Vehicle</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>White</source>
        <translation>White</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>Young</source>
        <translation>Young</translation>
    </message>
    <message>
        <source>Adult</source>
        <translation>Adult</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Middle</translation>
    </message>
    <message>
        <source>Senior</source>
        <translation>Senior</translation>
    </message>
    <message>
        <source>Bus</source>
        <translation>Bus</translation>
    </message>
    <message>
        <source>Truck</source>
        <translation>Truck</translation>
    </message>
    <message>
        <source>Motorcycle</source>
        <translation>Motorcycle</translation>
    </message>
    <message>
        <source>Bicycle</source>
        <translation>Bicycle</translation>
    </message>
    <message>
        <source>Self Signed Certificate</source>
        <translation>Self Signed Certificate</translation>
    </message>
    <message>
        <source>Unknown Certificate</source>
        <translation>Unknown Certificate</translation>
    </message>
    <message>
        <source>Device Certificate expired</source>
        <translation>Device Certificate expired</translation>
    </message>
    <message>
        <source>Invalid Jzb Device Certificate chain</source>
        <translation>Invalid Jzb Device Certificate chain</translation>
    </message>
    <message>
        <source>Jzb device certified</source>
        <translation>Jzb device certified</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>minutes</translation>
    </message>
</context>
<context>
    <name>CorvaneMessageDialog</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>DeviceEmailTreeSourceModel</name>
    <message>
        <source>All user</source>
        <translation>All user</translation>
    </message>
</context>
<context>
    <name>DeviceSelectionTreeSourceModel</name>
    <message>
        <source>Root</source>
        <translation>Root</translation>
    </message>
</context>
<context>
    <name>DeviceTreeSourceModel</name>
    <message>
        <source>Root</source>
        <translation>Root</translation>
    </message>
</context>
<context>
    <name>EventFilterTreeSourceModel</name>
    <message>
        <source>Root</source>
        <translation>Root</translation>
    </message>
</context>
<context>
    <name>LayoutTreeModel</name>
    <message>
        <source>Root</source>
        <translation>Root</translation>
    </message>
    <message>
        <source>Layouts</source>
        <translation>Layouts</translation>
    </message>
    <message>
        <source>Sequences</source>
        <translation>Sequences</translation>
    </message>
</context>
<context>
    <name>PopupParent</name>
    <message>
        <source>New Sequence</source>
        <translation>New Sequence</translation>
    </message>
    <message>
        <source>There is no layout.</source>
        <translation>There is no layout.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>ResourceTreeModel</name>
    <message>
        <source>Root</source>
        <translation>Root</translation>
    </message>
    <message>
        <source>Local Files</source>
        <translation>Local Files</translation>
    </message>
</context>
<context>
    <name>SelectionTreeSourceModel</name>
    <message>
        <source>Root</source>
        <translation>Root</translation>
    </message>
</context>
<context>
    <name>SequenceAddView</name>
    <message>
        <source>Edit sequence</source>
        <translation>Edit sequence</translation>
    </message>
    <message>
        <source>New Sequence</source>
        <translation>New Sequence</translation>
    </message>
    <message>
        <source>Enter the name.</source>
        <translation>Enter the name.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Select layout</source>
        <translation>Select layout</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Seconds</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>UserFilterTreeSourceModel</name>
    <message>
        <source>Root</source>
        <translation>Root</translation>
    </message>
</context>
<context>
    <name>UserLayoutTreeSourceModel</name>
    <message>
        <source>Layout</source>
        <translation>Layout</translation>
    </message>
    <message>
        <source>Root</source>
        <translation>Root</translation>
    </message>
</context>
<context>
    <name>WebpageAddView</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Enter the name.</source>
        <translation>Enter the name.</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Digest Authorization</source>
        <translation>Digest Authorization</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Enable</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
