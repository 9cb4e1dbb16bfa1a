// Phones as microphones, the card of the captions window: not built yet; the page tells it the settings after
// applying them and nothing shows.
"use strict";

function phonesMode(settings) {}
