const captionsReady = true;
