#pragma once

// Whether opening a web address reaches a browser: xdg-open is installed and
// has one to hand the address to ($BROWSER, the desktop's default handler of
// https addresses, or one of the browsers it tries by name). Opening an
// address answers success as soon as xdg-open starts, whether anything opens
// or not, so the program asks this first and can say when nothing would.
bool WebBrowserAvailable();
