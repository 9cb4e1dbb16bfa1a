// A node test's support script: not an asset.
"use strict";
