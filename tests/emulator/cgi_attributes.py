"""attributes.cgi: the capability document of the device."""

from httpcore import Reply

DOCUMENT = """<?xml version="1.0" encoding="UTF-8"?>
<capabilities>
  <attributes>
    <group name="System">
      <category name="Support">
        <attribute name="FWUpdate" value="True"/>
        <attribute name="ConfigBackup" value="True"/>
        <attribute name="ConfigRestore" value="True"/>
      </category>
      <category name="Limit">
        <attribute name="MaxChannel" value="%(channels)d"/>
      </category>
    </group>
    <group name="Media">
      <category name="Support">
%(media)s      </category>
    </group>
    <group name="Eventsource">
      <category name="Support">
        <attribute name="AlarmInput" value="True"/>
      </category>
      <category name="Limit">
        <attribute name="MaxAlarmInput" value="1"/>
      </category>
    </group>
  </attributes>
  <cgis>
    <cgi name="eventstatus">
      <submenu name="eventstatus">
        <action name="monitordiff">
          <parameter name="SchemaBased"/>
          <parameter name="IncludeTimestamp"/>
        </action>
      </submenu>
    </cgi>
  </cgis>
</capabilities>
"""


async def handle(request):
    channels = 4
    media = "".join(
        '        <channel number="%d">\n'
        '          <attribute name="Live" value="True"/>\n'
        '        </channel>\n' % n for n in range(channels))
    body = DOCUMENT % {"channels": channels, "media": media}
    return Reply(200, body, content_type="text/xml")


def register(router, options):
    router.add("/vlk-cgi/attributes.cgi", handle)
