#!/usr/bin/env python3
"""Independent reader of the plug-in's stored forms, written without the C++ code.

  check_persistence.py xml FILE                  a parameter document
  check_persistence.py chunk FILE LIVE STORED    a state chunk with LIVE and STORED records

Prints one line of facts and exits 0 when everything holds, 1 otherwise.
"""
import struct
import sys
import xml.etree.ElementTree as ET

PARAMS = 189
RECORD = 224


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def check_document(text):
    root = ET.fromstring(text)
    if root.tag != "PresetXMLTree" or root.get("version") != "1":
        fail("root")
    if root.findtext("PluginVendor") != "Vantrelo" or root.findtext("PluginName") != "Orvalen3":
        fail("maker or product")
    if root.find("PluginVersion") is None:
        fail("no PluginVersion")
    preset = root.find("Preset")
    if preset is None or list(preset.attrib) != ["name"]:
        fail("Preset")
    rows = preset.findall("Parameter/Param")
    if len(rows) != PARAMS:
        fail("%d Param rows" % len(rows))
    names = [r.get("name") for r in rows]
    if len(set(names)) != PARAMS:
        fail("duplicate names")
    for r in rows:
        val = r.get("val")
        whole, _, frac = val.lstrip("-").partition(".")
        if not whole.isdigit() or len(frac) != 6 or not frac.isdigit():
            fail("val %r is not %%f" % val)
        float(val)
    return preset.get("name"), names


def main():
    kind, path = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    if kind == "xml":
        name, names = check_document(data)
        print("preset=%s params=%d first=%s last=%s" % (name, len(names), names[0], names[-1]))
        return
    live_expected, stored_expected = int(sys.argv[3]), int(sys.argv[4])
    tag, form_size, version, form_type = struct.unpack_from("<4si i4s", data, 0)
    if tag != b"RIFF" or version != 1 or form_type != b"VRCM" or form_size + 8 != len(data) or form_size % 2:
        fail("form header")
    pos = 16
    sec_tag, sec_size, sec_version, n = struct.unpack_from("<4siii", data, pos)
    if sec_tag != b"VRCS" or sec_version != 1 or sec_size != 8 + n:
        fail("text section")
    name, _ = check_document(data[pos + 16:pos + 16 + n])
    pos += 8 + sec_size + (sec_size & 1)
    log_tag, log_size, log_version = struct.unpack_from("<4sii", data, pos)
    if log_tag != b"VRE0" or log_version != 3:
        fail("log section")
    p = pos + 12
    counts = []
    for _ in range(2):
        (count,) = struct.unpack_from("<i", data, p)
        p += 4
        for i in range(count):
            gating, peak = struct.unpack_from("<ii", data, p)
            (il,) = struct.unpack_from("<d", data, p + 8)
            if gating not in range(4) or peak not in range(2) or il != il:
                fail("record %d" % i)
            p += RECORD
        counts.append(count)
    if log_size != 12 + RECORD * sum(counts) or p != pos + 8 + log_size or p != len(data):
        fail("log sizes")
    if counts != [live_expected, stored_expected]:
        fail("counts %s" % counts)
    print("preset=%s live=%d stored=%d bytes=%d" % (name, counts[0], counts[1], len(data)))


if __name__ == "__main__":
    main()
