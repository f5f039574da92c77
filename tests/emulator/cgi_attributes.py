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
%(recording)s  </attributes>
  <cgis>
%(recordingCgis)s    <cgi name="eventstatus">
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


# With --rec-search-period: the recorder reports its recording period and
# declares the page limits of its searches.
RECORDING_GROUP = """    <group name="Recording">
      <category name="Support">
        <attribute name="SearchPeriod" value="True"/>
      </category>
    </group>
"""


def limit_action(submenu, maximum):
    return ('    <cgi name="%s">\n      <submenu name="%s">\n        <action name="view">\n'
            '          <parameter name="MaxResults"><dataType><int min="1" max="%d"/></dataType></parameter>\n'
            '        </action>\n      </submenu>\n    </cgi>\n') % (submenu[0], submenu[1], maximum)


async def handle(request, options=None):
    channels = 4
    media = "".join(
        '        <channel number="%d">\n'
        '          <attribute name="Live" value="True"/>\n'
        '        </channel>\n' % n for n in range(channels))
    search = options is not None and getattr(options, "rec_search_period", False)
    recording = RECORDING_GROUP if search else ""
    # With --ai-search-types: every channel declares those AI searches.
    ai_types = getattr(options, "ai_search_types", "") if options is not None else ""
    if ai_types:
        period = '        <attribute name="SearchPeriod" value="True"/>\n' if search else ""
        recording = ('    <group name="Recording">\n      <category name="Support">\n' + period
                     + "".join('        <channel number="%d">\n'
                               '          <attribute name="AISearchTypes" value="%s"/>\n'
                               '        </channel>\n' % (n, ai_types) for n in range(channels))
                     + '      </category>\n    </group>\n')
    cgis = ""
    if search:
        cgis = (limit_action(("recording", "eventsearch"), getattr(options, "event_max_results", 100))
                + limit_action(("ai", "metaattributesearch"), getattr(options, "ai_max_results", 40))
                + limit_action(("ai", "ocrsearch"), getattr(options, "ocr_max_results", 40)))
    body = DOCUMENT % {"channels": channels, "media": media, "recording": recording, "recordingCgis": cgis}
    return Reply(200, body, content_type="text/xml")


def register(router, options):
    router.add("/vlk-cgi/attributes.cgi", lambda request: handle(request, options))
