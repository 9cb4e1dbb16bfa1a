function kitReady() { return "준비"; }
