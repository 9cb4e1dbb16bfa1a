// The viewing band's own behaviour (clicks passing through the band to the video, unlocking it, its hint):
// not built yet; the band stays as the page lays it out.
"use strict";
