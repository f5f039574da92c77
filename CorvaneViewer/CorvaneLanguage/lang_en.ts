<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
        <source>Ungroup</source>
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
        <source>Already Registered</source>
        <translation>Duplicated device</translation>
    </message>
    <message>
        <source>AlarmInput</source>
        <translation>Alarm input</translation>
    </message>
    <message>
        <source>SystemEvent.CoreService.EmailSendFailed</source>
        <translation>E-mail send failed</translation>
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
        <source>The export folder cannot be written:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The player could not be copied beside the exported files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>openMediaFiles</source>
        <translation>Open media files</translation>
    </message>
    <message>
        <source>This file cannot be verified here: no trusted certificate was found beside the player.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be read for verification.</source>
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
    <message>
        <source>Save Layout</source>
        <translation>Save layout</translation>
    </message>
    <message>
        <source>Save Layout As..</source>
        <translation>Save layout as…</translation>
    </message>
    <message>
        <source>Close all but this</source>
        <translation>Close other tabs</translation>
    </message>
    <message>
        <source>Please select a user group.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a user group</source>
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
        <source>Please check the Server URL.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>testing…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check address.</source>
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
        <source>failed. The file is damaged, was not made by this program or names no administrator; nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
