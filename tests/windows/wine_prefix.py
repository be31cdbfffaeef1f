"""The Windows tests' Wine prefix and its kept wineserver, and the names Wine gives the
test's files.

The wineserver is started with its standard streams on /dev/null: Wine's helper services
otherwise inherit a test's pipes and hold them open after the test.
"""
import os
import subprocess

WINE = '/usr/lib/wine/wine64'
WINESERVER = '/usr/lib/wine/wineserver'


def wine_env(prefix):
    env = dict(os.environ)
    env.update(WINEPREFIX=prefix, WINEDEBUG='-all', WINEDLLOVERRIDES='mscoree,mshtml=',
               WINEARCH='win64')
    env.pop('DISPLAY', None)  # the doors need no display
    return env


def start(prefix):
    env = wine_env(prefix)
    os.makedirs(prefix, exist_ok=True)
    # Kept until stop; a server still running (an earlier run's) stays as it is.
    subprocess.run([WINESERVER, '-p'], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not os.path.exists(os.path.join(prefix, 'system.reg')):
        subprocess.run([WINE, 'wineboot', '--init'], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                       timeout=120)
    # A first program brings the services up, so that no test pays for it.
    subprocess.run([WINE, 'cmd', '/c', 'exit'], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    return 0


def stop(prefix):
    subprocess.run([WINESERVER, '-k'], env=wine_env(prefix), stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return 0


def windows_path(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')
