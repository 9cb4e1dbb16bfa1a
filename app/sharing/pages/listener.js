// listener.js: written with the page that loads it; served as it is.
