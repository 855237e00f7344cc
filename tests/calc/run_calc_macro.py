#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a macro in the Calc that listens on a pipe, as a menu entry would run it.

Usage: run_calc_macro.py PIPE SCRIPT-URL
(for example vnd.sun.star.script:DorvaneRori.Launch.RunDorvane?language=Basic&location=application)
"""
import sys
import time

import uno


def main():
    pipe, url = sys.argv[1], sys.argv[2]
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    context = None
    for _ in range(300):
        try:
            context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except Exception:
            time.sleep(0.2)
    if context is None:
        sys.exit("no Calc answers on pipe " + pipe)
    factory = context.ServiceManager.createInstanceWithContext(
        "com.sun.star.script.provider.MasterScriptProviderFactory", context)
    provider = factory.createScriptProvider("")
    provider.getScript(url).invoke((), (), ())


if __name__ == "__main__":
    main()
